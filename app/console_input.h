#pragma once

#include <cstdint>
#include <string>

// What the dialogue asks of standard input and output. A failure to read or write shows as
// the stream's bad(), the end of the input as eof() without it; none of the dialogue looks at
// errno.

// Reads one decimal number from standard input; false when none was read: a word, a number
// outside the 32-bit range, the end of the input or a failure.
[[nodiscard]] bool readNumber(std::int32_t& number);

// Reads one whitespace-delimited token from standard input; false at the end of the input or
// on a failure.
[[nodiscard]] bool readToken(std::string& token);

// True when reading standard input or writing standard output failed: the run must end.
[[nodiscard]] bool consoleFailed();

// True once nothing more will be read: standard input ended, or the console failed.
[[nodiscard]] bool consoleStopped();

// After a read that found no number, clears the error and drops the rest of that line, so the
// next read starts afresh. Does nothing when the last read succeeded.
void recoverInput();
