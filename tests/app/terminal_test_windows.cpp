// The terminal test drives the program on a pseudo-terminal, which Windows does not have. It
// is listed here too, so that every system's results name it.
#include <gtest/gtest.h>

TEST(Terminal, EveryPromptIsShownBeforeTheProgramWaits) {
    GTEST_SKIP() << "Windows has no pseudo-terminals";
}
