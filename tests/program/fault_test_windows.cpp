// The fault table's runner on Windows. Starts the built program with its standard handles
// arranged as each case asks, where Windows can arrange them, and checks its exit status,
// its output and its one diagnostic line as on other systems.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "fault_cases.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

using namespace faults;

// The memory a job lets the program commit: room for the program, not for the large cases'
// records or token.
constexpr SIZE_T MEMORY_LIMIT = SIZE_T{40} << 20;

// True when the tests run under Wine, which does not enforce a job's memory limit.
bool underWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// What this runner cannot give, and why. Input and output it cannot arrange at all: a
// directory, a terminal, a device that is always full, SIGPIPE, a file size limit,
// non-blocking pipes; a job's memory limit where Wine does not keep it.
std::vector<Lack> lacks() {
    std::vector<Lack> missing = {
        {STACK_LIMIT,
         "a Windows program's stack size is set when it is linked, not by whoever starts it"},
        {SECOND_USER,
         "an unreadable file needs a second user and permissions Windows sets otherwise"},
        {DIRECTORY_INPUT, "Windows cannot give a directory to a program as its standard input"},
        {PSEUDO_TERMINAL, "Windows has no pseudo-terminals"},
        {FULL_DEVICE, "Windows has no device that is always full"},
        {PIPE_SIGNAL,
         "Windows has no SIGPIPE: a broken pipe is always a failed write, as in the case with "
         "SIGPIPE ignored"},
        {FILE_SIZE_LIMIT, "Windows has no limit on the size of a file that a test sets"},
        {SOCKET_FILE, "a socket given a file's name is a POSIX system's"},
        {PROCESS_MEMORY_FILE, "Windows has no /proc/self/mem"},
        {SHORT_STRINGS,
         "a 64-bit string holds the whole value: loading it takes more memory "
         "than a test may use"},
    };
    if (underWine()) {
        missing.push_back({ADDRESS_SPACE_LIMIT, "Wine does not enforce a job's memory limit"});
    }
    return missing;
}

// A handle that closes itself.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE opened) : handle(opened == INVALID_HANDLE_VALUE ? nullptr : opened) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            close();
            handle = other.handle;
            other.handle = nullptr;
        }
        return *this;
    }

    [[nodiscard]] HANDLE get() const { return handle; }
    void close() {
        if (handle != nullptr) {
            CloseHandle(handle);
            handle = nullptr;
        }
    }

private:
    HANDLE handle = nullptr;
};

// A file of the current directory, opened for the child to inherit.
Handle inheritableFile(const char* name, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return Handle(CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A pipe whose end given to the child is inherited and whose other end is not.
struct Pipe {
    Handle read;
    Handle write;
};

Pipe pipeForChild(bool childReads) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    EXPECT_NE(CreatePipe(&read, &write, &inherited, 0), 0);
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    return {Handle(read), Handle(write)};
}

// Puts a pipe end into PIPE_NOWAIT mode: its reads and writes return at once.
void setNoWait(const Handle& end) {
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    EXPECT_NE(SetNamedPipeHandleState(end.get(), &mode, nullptr, nullptr), 0);
}

// The handles the child takes as its standard streams (nullptr: it has none), and the
// test's ends of the pipes: the one it types into, the one it reads slowly.
struct Plumbing {
    Handle input;
    Handle output;
    Handle errors;
    Handle feeder;
    Handle drain;
};

// How standard error is given to the program beside a file as standard output: a duplicate of
// its handle, as cmd's 2>&1 gives it, or the very same handle, as a launcher may.
enum class Errors { Duplicate, SameHandle };

Plumbing plumb(const FaultCase& test, Errors errors) {
    Plumbing plumbing;
    switch (test.input) {
        case Input::Typed:
        case Input::EmptyWrites:
        case Input::Endless:
        case Input::HugeToken:
        case Input::LateLines: {
            Pipe pipe = pipeForChild(true);
            plumbing.input = std::move(pipe.read);
            plumbing.feeder = std::move(pipe.write);
            if (test.input == Input::LateLines) {
                setNoWait(plumbing.input);
            }
            break;
        }
        case Input::WriteOnly:
            plumbing.input = inheritableFile("NUL", GENERIC_WRITE, OPEN_EXISTING);
            break;
        case Input::Null:
            plumbing.input = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
            break;
        case Input::Closed:
        case Input::Directory:
        case Input::HungUpTerminal:
            break;
    }
    switch (test.output) {
        case Output::File:
            // Standard error shares the handle, and so the file position, of standard output.
            plumbing.output = inheritableFile("output", GENERIC_WRITE, CREATE_ALWAYS);
            if (errors == Errors::Duplicate) {
                HANDLE shared = nullptr;
                DuplicateHandle(GetCurrentProcess(), plumbing.output.get(), GetCurrentProcess(),
                                &shared, 0, TRUE, DUPLICATE_SAME_ACCESS);
                plumbing.errors = Handle(shared);
            }
            return plumbing;
        case Output::BrokenPipeIgnored: {
            Pipe pipe = pipeForChild(false);
            plumbing.output = std::move(pipe.write);
            break;
        }
        case Output::SlowReader: {
            Pipe pipe = pipeForChild(false);
            plumbing.output = std::move(pipe.write);
            plumbing.drain = std::move(pipe.read);
            setNoWait(plumbing.output);
            break;
        }
        default:
            break;
    }
    plumbing.errors = inheritableFile("errors", GENERIC_WRITE, CREATE_ALWAYS);
    return plumbing;
}

// Types the case's input into its pipe, then closes the pipe.
void drive(const FaultCase& test, Handle& feeder) {
    const auto writeSome = [&feeder](const char* bytes, std::size_t count) -> std::ptrdiff_t {
        DWORD written = 0;
        if (WriteFile(feeder.get(), bytes, static_cast<DWORD>(count), &written, nullptr) == 0) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(written);
    };
    if (test.input == Input::LateLines) {
        // Windows shows no process what another waits for: a pause stands in for the wait.
        typeLateLines(test, writeSome, [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        });
    } else {
        typeIntoPipe(test, writeSome);
    }
    feeder.close();
}

// Reads what the pipe holds, once; -1 when the read failed, as it does at the pipe's end.
std::ptrdiff_t readPipe(HANDLE source, char* bytes, std::size_t count) {
    DWORD got = 0;
    if (ReadFile(source, bytes, static_cast<DWORD>(count), &got, nullptr) == 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

// The program, built next to this test program: ADDRESSBOOK_PROGRAM_FROM_TESTS is its path
// relative to the directory this one is in.
std::string programPath() {
    std::array<char, MAX_PATH> own{};
    const DWORD length = GetModuleFileNameA(nullptr, own.data(), MAX_PATH);
    std::string path(own.data(), length);
    path.erase(path.find_last_of("\\/") + 1);
    return path + ADDRESSBOOK_PROGRAM_FROM_TESTS;
}

// What the program is started with: these handles as its standard streams (nullptr: none).
STARTUPINFOA startupWith(HANDLE input, HANDLE output, HANDLE errors) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    return startup;
}

// Starts the program suspended, so that it runs only once in its job. Wine, on a busy machine,
// now and then loses a new process while it sets it up, before its first instruction, and
// reports ERROR_INTERNAL_ERROR: nothing of the program has run then and the case's handles
// are untouched, so that start is tried again a few times. Any other failure is the answer.
// Each failure's code is kept for the message.
bool startSuspended(const std::string& program, STARTUPINFOA& startup, PROCESS_INFORMATION& child,
                    std::string& failures) {
    constexpr int ATTEMPTS = 4;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::string commandLine = "addressbook";
        if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED, nullptr, nullptr, &startup, &child) != 0) {
            return true;
        }
        const DWORD error = GetLastError();
        failures += " " + std::to_string(error);
        if (error != ERROR_INTERNAL_ERROR) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Waits for the program to end, at most for the run's timeout; ends it when it is still
// running then, and says whether it had ended by itself.
bool endsInTime(const Handle& process) {
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(RUN_TIMEOUT);
    const bool ended =
        WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.get(), 255);
        WaitForSingleObject(process.get(), INFINITE);
    }
    return ended;
}

class FaultTable : public testing::TestWithParam<FaultCase> {};

// Runs the case with standard error given as asked.
void run(const FaultCase& test, Errors errors) {
    const std::string program = programPath();
    const TempDirectory directory;
    writeContacts(test.records);
    Plumbing plumbing = plumb(test, errors);
    const bool sameHandle = test.output == Output::File && errors == Errors::SameHandle;

    STARTUPINFOA startup = startupWith(plumbing.input.get(), plumbing.output.get(),
                                       sameHandle ? plumbing.output.get() : plumbing.errors.get());
    PROCESS_INFORMATION child{};
    std::string failures;
    ASSERT_TRUE(startSuspended(program, startup, child, failures))
        << "cannot start " << program << ": error" << failures;
    const Handle process(child.hProcess);
    const Handle thread(child.hThread);
    const Handle job(CreateJobObjectA(nullptr, nullptr));
    if ((test.conditions & SMALL_MEMORY) != 0) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = MEMORY_LIMIT;
        EXPECT_NE(SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                          sizeof(limits)),
                  0);
        EXPECT_NE(AssignProcessToJobObject(job.get(), process.get()), 0);
    }
    ResumeThread(thread.get());
    plumbing.input.close();
    plumbing.output.close();
    plumbing.errors.close();
    std::thread typist(drive, std::cref(test), std::ref(plumbing.feeder));
    std::string drained;
    std::thread reader;
    if (plumbing.drain.get() != nullptr) {
        reader = std::thread([&drained, source = plumbing.drain.get()] {
            drained = drainSlowly([source](char* bytes, std::size_t count) {
                return readPipe(source, bytes, count);
            });
        });
    }
    // Its end closes the input pipe, which ends the typist's endless writes.
    const bool ended = endsInTime(process);
    typist.join();
    if (reader.joinable()) {
        reader.join();
    }

    ASSERT_TRUE(ended) << "still running after the timeout";
    DWORD status = 0;
    GetExitCodeProcess(process.get(), &status);
    EXPECT_EQ(status, static_cast<DWORD>(test.status));
    if (test.output == Output::File) {
        // Standard error went into the same file, after the output.
        EXPECT_TRUE(sameText(contentsOf("output"), test.shown + test.diagnostic));
    } else {
        if (test.output == Output::SlowReader) {
            EXPECT_TRUE(sameText(drained, test.shown));
        }
        EXPECT_EQ(contentsOf("errors"), test.diagnostic);
    }
}

TEST_P(FaultTable, EndsPromptlyWithOneDiagnosticAfterTheOutputOrSucceeds) {
    const FaultCase& test = GetParam();
    if (const char* reason = skipReason(test, lacks())) {
        GTEST_SKIP() << reason;
    }
    {
        SCOPED_TRACE("standard error a duplicate of standard output's handle");
        run(test, Errors::Duplicate);
    }
    if (test.output == Output::File) {
        // Closing standard output at the end must leave standard error its handle.
        SCOPED_TRACE("standard error the same handle as standard output");
        run(test, Errors::SameHandle);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, testing::ValuesIn(FAULTS), caseName);

// The pipes a Windows parent can give as standard input: an anonymous one, and the server end
// of a named pipe that the parent then connects to as its client and writes, in bytes or in
// messages.
enum class PipeKind { Anonymous, NamedBytes, NamedMessages };

// A step of what the parent does with its end: write a piece (one message of a message pipe,
// possibly of nothing), pause, connect as the named pipe's client, or keep the pipe open until
// the program has ended.
struct PipeStep {
    enum { Write, Pause, Connect, HoldUntilEnd } act;
    std::string bytes;
    int milliseconds = 0;
};

PipeStep write(std::string bytes) { return {PipeStep::Write, std::move(bytes)}; }
PipeStep pause(int milliseconds) { return {PipeStep::Pause, {}, milliseconds}; }
const PipeStep CONNECT{PipeStep::Connect, {}};
const PipeStep HOLD_UNTIL_END{PipeStep::HoldUntilEnd, {}};

struct PipeCase {
    const char* name;
    PipeKind kind;
    std::vector<PipeStep> steps;  // a named pipe's begin with CONNECT where the row says
};

void PrintTo(const PipeCase& test, std::ostream* out) { *out << test.name; }

// "7\n8\n" with whitespace in between, so that the piece is one byte longer than a read of
// the program's buffer.
std::string typedInOneLongPiece() {
    constexpr std::size_t LENGTH = (std::size_t{1} << 16) + 1;
    return "7\n" + std::string(LENGTH - 4, ' ') + "8\n";
}

const std::vector<PipeCase> PIPE_CASES = {
    {"an anonymous pipe, slow lines between writes of nothing",
     PipeKind::Anonymous,
     {write(""), write("7\n"), pause(300), write(""), write(""), write("8\n"), write("")}},
    {"a named pipe in bytes, slow lines between writes of nothing",
     PipeKind::NamedBytes,
     {CONNECT, write(""), write("7\n"), pause(300), write(""), write("8\n"), write("")}},
    {"a named pipe in messages, slow messages and messages of nothing",
     PipeKind::NamedMessages,
     {CONNECT, write(""), write("7\n"), pause(300), write(""), write("8\n"), write("")}},
    {"a named pipe in messages, one message longer than a read",
     PipeKind::NamedMessages,
     {CONNECT, write(typedInOneLongPiece())}},
    {"a named pipe in bytes whose client connects 2 s late",
     PipeKind::NamedBytes,
     {pause(2000), CONNECT, write("7\n8\n")}},
    {"a named pipe in messages whose client connects 2 s late",
     PipeKind::NamedMessages,
     {pause(2000), CONNECT, write("7\n"), write("8\n")}},
    {"a named pipe held open after choice 8",
     PipeKind::NamedBytes,
     {CONNECT, write("7\n8\n"), HOLD_UNTIL_END}},
    {"an anonymous pipe held open after choice 8",
     PipeKind::Anonymous,
     {write("7\n8\n"), HOLD_UNTIL_END}},
};

// A name for this process's named pipe of the case, unique to it.
std::string pipeName() {
    static int made = 0;
    return "\\\\.\\pipe\\addressbook-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++made);
}

class PipeTable : public testing::TestWithParam<PipeCase> {};

// Whatever pipe standard input is and however its writer writes, the run reads the same bytes
// as from a file to their end: the book printed, then good-bye, status 0.
TEST_P(PipeTable, ReadsTheWholeInputAsFromAFile) {
    const PipeCase& test = GetParam();
    const std::string program = programPath();
    const TempDirectory directory;
    writeContacts(2);
    const std::string name = pipeName();
    Handle childsEnd;
    Handle parentsEnd;
    if (test.kind == PipeKind::Anonymous) {
        Pipe pipe = pipeForChild(true);
        childsEnd = std::move(pipe.read);
        parentsEnd = std::move(pipe.write);
    } else {
        const DWORD mode = test.kind == PipeKind::NamedMessages
                               ? PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE
                               : PIPE_TYPE_BYTE | PIPE_READMODE_BYTE;
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        childsEnd = Handle(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, mode | PIPE_WAIT, 1,
                                            4096, 4096, 0, &inherited));
        ASSERT_NE(childsEnd.get(), nullptr) << "no named pipe: error " << GetLastError();
    }
    Handle output = inheritableFile("output", GENERIC_WRITE, CREATE_ALWAYS);
    Handle errors = inheritableFile("errors", GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOA startup = startupWith(childsEnd.get(), output.get(), errors.get());
    PROCESS_INFORMATION child{};
    std::string failures;
    ASSERT_TRUE(startSuspended(program, startup, child, failures))
        << "cannot start " << program << ": error" << failures;
    const Handle process(child.hProcess);
    const Handle thread(child.hThread);
    ResumeThread(thread.get());
    childsEnd.close();
    output.close();
    errors.close();

    std::string broken;  // what went wrong with the parent's own calls
    std::thread parent([&] {
        for (const PipeStep& step : test.steps) {
            switch (step.act) {
                case PipeStep::Write: {
                    DWORD written = 0;
                    if (WriteFile(parentsEnd.get(), step.bytes.data(),
                                  static_cast<DWORD>(step.bytes.size()), &written, nullptr) == 0 ||
                        written != step.bytes.size()) {
                        broken += " a write failed: error " + std::to_string(GetLastError());
                    }
                    break;
                }
                case PipeStep::Pause:
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
                    break;
                case PipeStep::Connect:
                    parentsEnd = Handle(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
                    if (parentsEnd.get() == nullptr) {
                        broken += " no client: error " + std::to_string(GetLastError());
                    }
                    break;
                case PipeStep::HoldUntilEnd:
                    WaitForSingleObject(process.get(), INFINITE);
                    break;
            }
        }
        parentsEnd.close();
    });
    const bool ended = endsInTime(process);
    parent.join();

    EXPECT_EQ(broken, "");
    ASSERT_TRUE(ended) << "still running after the timeout";
    DWORD status = 0;
    GetExitCodeProcess(process.get(), &status);
    EXPECT_EQ(status, 0U);
    EXPECT_TRUE(sameText(contentsOf("output"), printAndExit(2)));
    EXPECT_EQ(contentsOf("errors"), "");
}

std::string pipeCaseName(const testing::TestParamInfo<PipeCase>& info) {
    return testName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Pipes, PipeTable, testing::ValuesIn(PIPE_CASES), pipeCaseName);

}  // namespace
