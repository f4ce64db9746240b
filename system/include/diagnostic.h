#pragma once

#include <string_view>

// Writes the run's one diagnostic line on standard error: "addressbook: ", what failed and,
// when error is not 0, the system's text for it. Pending standard output is flushed first so
// that the line comes after everything the program wrote before. Allocates no memory and
// little stack, so that it works when memory has run out.
void reportFailure(std::string_view what, int error);
