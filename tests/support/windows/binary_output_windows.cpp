// GoogleTest lists and reports its tests on standard output with printf. In the C runtime's
// text mode every line would end in CR LF, and CTest's test discovery would take the CR into
// the test names; binary mode keeps the LF line ends. Linked into each test program on
// Windows, it takes effect before main.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

[[maybe_unused]] const int binaryOutput = _setmode(_fileno(stdout), _O_BINARY);

}  // namespace
