// Running out of memory ends the run where it happens, with the one diagnostic line and
// status 1, on every system: the allocation that fails here is one no system can give.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>

#include "standard_streams.h"

namespace {

[[noreturn]] void allocateTooMuch() {
    const StandardStreams console;
    std::cout << "Choice: ";
    // Nearly the whole address space, which no system gives, a 32-bit one included. Called
    // by name, since a new-expression whose memory is never used may be left out, and with
    // a size the compiler cannot see, which it would warn about.
    volatile std::size_t size = std::numeric_limits<std::size_t>::max() - 4096;
    void* const block = ::operator new(size);
    std::_Exit(block != nullptr ? 2 : 3);
}

TEST(OutOfMemory, EndsTheRunWithItsDiagnostic) {
#ifdef ADDRESSBOOK_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator reports a huge allocation itself";
#endif
    EXPECT_EXIT(allocateTooMuch(), testing::ExitedWithCode(1), "^addressbook: out of memory\n$");
}

}  // namespace
