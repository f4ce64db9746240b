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
    // Half the address space: larger than any system gives. Called by name, since a
    // new-expression whose memory is never used may be left out by the compiler.
    void* const block = ::operator new(std::numeric_limits<std::size_t>::max() / 2);
    std::_Exit(block != nullptr ? 2 : 3);
}

TEST(OutOfMemory, EndsTheRunWithItsDiagnostic) {
#ifdef ADDRESSBOOK_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator reports a huge allocation itself";
#endif
    EXPECT_EXIT(allocateTooMuch(), testing::ExitedWithCode(1), "^addressbook: out of memory\n$");
}

}  // namespace
