// The standard streams, the end of the run and the diagnostic line, over the process's real
// standard streams, redirected into files of the test, on every system.
#include "standard_streams.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "buffer_space.h"
#include "descriptor_buffers.h"
#include "descriptor_files.h"
#include "descriptor_redirect.h"
#include "diagnostic.h"
#include "error_capture.h"
#include "file_contents.h"
#include "injected_faults.h"
#include "run_end.h"
#include "session_text.h"
#include "temp_directory.h"

namespace {

using session::diagnostic;

// The diagnostic is one whole line, however long what failed is, with the system's text
// for every errno, the smallest included.
TEST(ReportFailure, WritesOneWholeLine) {
    const TempDirectory directory;
    for (std::size_t length = 0; length <= 1100; ++length) {
        SCOPED_TRACE(length);
        const std::string what(length, 'w');
        const int error = length % 2 == 0 ? 0 : ENOSPC;
        {
            const ErrorCapture errors;
            reportFailure(what, error);
        }
        ASSERT_EQ(contentsOf("errors"), diagnostic(what, error));
    }
    {
        const ErrorCapture errors;
        reportFailure("cannot read contacts.txt", EPERM);
    }
    EXPECT_EQ(contentsOf("errors"), diagnostic("cannot read contacts.txt", EPERM));
}

// Standard output still in its buffer goes out before the diagnostic, in the order written.
TEST(ReportFailure, ComesAfterEverythingWrittenBefore) {
    const TempDirectory directory;
    {
        const ErrorCapture errors;
        Space space(DESCRIPTOR_BUFFER_SIZE);
        DescriptorWriter writer(errors.file(), space.get());
        std::streambuf* const saved = std::cout.rdbuf(&writer);
        std::cout << session::LOADING;
        reportFailure("out of memory", 0);
        std::cout.rdbuf(saved);
    }
    EXPECT_EQ(contentsOf("errors"), session::LOADING + diagnostic("out of memory"));
}

// How the standard streams of a StandardStreams test are arranged.
enum class Stream {
    Typed,        // a file holding "7\n", for reading
    WriteOnly,    // a file open for writing only: every read fails with EBADF
    File,         // a file, for writing
    Full,         // a file every write to which fails with ENOSPC
    FailedClose,  // a file whose close fails with EIO
};

struct StreamsCase {
    const char* name;
    Stream input;
    Stream output;
    const char* failed;  // what the diagnostic says failed, or nullptr
    int error;
};

void PrintTo(const StreamsCase& test, std::ostream* out) { *out << test.name; }

int openStream(Stream stream) {
    switch (stream) {
        case Stream::Typed:
            std::ofstream("typed", std::ios::binary) << "7\n";
            return openFile("typed");
        case Stream::WriteOnly:
            return createFile("typed");
        case Stream::File:
        case Stream::Full:
        case Stream::FailedClose:
            return createFile("output");
    }
    return -1;
}

class StandardStreamsRun : public testing::TestWithParam<StreamsCase> {};

// For its lifetime StandardStreams reads standard input and writes standard output; afterwards
// the streams are what they were. The prompt goes out before the read, and nothing is read
// once it could not be written. At the end standard output is closed, and nothing more is
// taken; the exit status is 0, or 1 with the diagnostic of the failure that came first: a read
// error stops all reading, so a write error can only follow it.
TEST_P(StandardStreamsRun, OwnsTheStandardStreamsAndReportsTheFirstFailure) {
    const StreamsCase& test = GetParam();
    const TempDirectory directory;
    const int input = openStream(test.input);
    const int output = openStream(test.output);
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    std::streambuf* const inputBefore = std::cin.rdbuf();
    std::streambuf* const outputBefore = std::cout.rdbuf();
    std::streambuf* inputDuring = nullptr;
    std::streambuf* outputDuring = nullptr;
    std::string token;
    bool inputBad = false;
    int status = -1;
    {
        const ErrorCapture errors;
        const DescriptorRedirect standardInput(0, input);
        const DescriptorRedirect standardOutput(1, output);
        InjectedFaults faults;
        if (test.output == Stream::Full) {
            faults.failWrites(1, ENOSPC);
        }
        if (test.output == Stream::FailedClose) {
            faults.failClose(1, EIO);
        }
        {
            StandardStreams streams;
            inputDuring = std::cin.rdbuf();
            outputDuring = std::cout.rdbuf();
            std::cout << "Choice: ";
            std::cin >> token;
            inputBad = std::cin.bad();
            status = endRun(streams);
            std::cout << "after" << std::flush;
        }
    }
    std::cin.clear();
    std::cout.clear();
    const bool outputWorks = test.output != Stream::Full;
    const bool answered = test.input == Stream::Typed && outputWorks;
    std::array<char, 4> left{};
    const long unread =
        test.input == Stream::Typed ? readDescriptor(input, left.data(), left.size()) : 0;
    closeDescriptor(input);
    closeDescriptor(output);
    EXPECT_EQ(status, test.failed == nullptr ? 0 : 1);
    EXPECT_EQ(contentsOf("errors"),
              test.failed == nullptr ? "" : diagnostic(test.failed, test.error));
    EXPECT_EQ(contentsOf("output"), outputWorks ? "Choice: " : "") << "written after the close";
    EXPECT_EQ(token, answered ? "7" : "");
    // A failed read makes std::cin bad, not merely failed: the dialogue stops on it.
    EXPECT_EQ(inputBad, test.input == Stream::WriteOnly && outputWorks);
    EXPECT_EQ(unread, test.input == Stream::Typed && !answered ? 2 : 0)
        << "read although the prompt could not be written";
    EXPECT_NE(inputDuring, inputBefore);
    EXPECT_NE(outputDuring, outputBefore);
    EXPECT_EQ(std::cin.rdbuf(), inputBefore);
    EXPECT_EQ(std::cout.rdbuf(), outputBefore);
}

const char* const READ_FAILED = "cannot read standard input";
const char* const WRITE_FAILED = "cannot write standard output";

const std::vector<StreamsCase> STREAMS_CASES = {
    {"both work", Stream::Typed, Stream::File, nullptr, 0},
    {"output fails", Stream::Typed, Stream::Full, WRITE_FAILED, ENOSPC},
    {"closing output fails", Stream::Typed, Stream::FailedClose, WRITE_FAILED, EIO},
    {"input fails", Stream::WriteOnly, Stream::File, READ_FAILED, EBADF},
    {"input fails, then closing output", Stream::WriteOnly, Stream::FailedClose, READ_FAILED,
     EBADF},
    {"output fails before input is read", Stream::WriteOnly, Stream::Full, WRITE_FAILED, ENOSPC},
};

INSTANTIATE_TEST_SUITE_P(Streams, StandardStreamsRun, testing::ValuesIn(STREAMS_CASES));

// Output still buffered when the standard streams end without the end of the run's close
// (a caller that returns early) is written all the same, not lost with the buffer.
TEST(StandardStreams, WriteWhatIsBufferedWhenTheyEnd) {
    const TempDirectory directory;
    const int output = createFile("output");
    ASSERT_GE(output, 0);
    {
        const DescriptorRedirect standardOutput(1, output);
        const StandardStreams streams;
        std::cout << "Choice: ";
    }
    closeDescriptor(output);
    EXPECT_EQ(contentsOf("output"), "Choice: ");
}

}  // namespace
