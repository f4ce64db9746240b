// The loader where only a POSIX system can arrange the file: permissions that root must drop
// to meet, symbolic links that lead nowhere, a FIFO that waits for its writer, no descriptor
// left.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "descriptor_limit.h"
#include "dialogue_capture.h"
#include "error_capture.h"
#include "file_contents.h"
#include "injected_faults.h"
#include "interruptions.h"
#include "loader.h"
#include "ordinary_user.h"
#include "records.h"
#include "seams.h"
#include "session_text.h"
#include "stream_redirect.h"
#include "temp_directory.h"

namespace {

// Loads as an ordinary user when run as root, who may read any file; ends the process with
// status 0 when the load was quiet and empty and the file truly could not be opened.
[[noreturn]] void loadUnreadableAsAnOrdinaryUser() {
    if (!becomeOrdinaryUser()) {
        std::_Exit(2);
    }
    if (std::ifstream(CONTACTS_FILE).is_open()) {
        std::_Exit(3);
    }
    ContactBook book;
    bool quiet = false;
    {
        const DialogueCapture dialogue;
        quiet = loadContacts(book) && book.list().getCount() == 0 &&
                dialogue.written() == session::loaded(0);
    }
    std::_Exit(quiet ? 0 : 1);
}

TEST(LoadContactsFile, UnreadableFileLoadsNothingQuietly) {
    const TempDirectory directory;
    std::ofstream(CONTACTS_FILE) << "Ada Lovelace 1815 ada@x 555-1\n";
    chmod(CONTACTS_FILE, 0);
    // The ordinary user may enter the directory, so that only the file itself is refused.
    chmod(".", 0755);
    EXPECT_EXIT(loadUnreadableAsAnOrdinaryUser(), testing::ExitedWithCode(0), "^$");
}

// A name that leads to no file, as the shell's test -e sees it, is a missing file: a link
// that loops, one that runs through a file as if it were a folder, one to a name too long.
TEST(LoadContactsFile, LinkToNoFileLoadsNothingQuietly) {
    struct LinkCase {
        const char* name;
        std::string target;
    };
    const std::vector<LinkCase> cases = {
        {"a link to itself", CONTACTS_FILE},
        {"a link through a file", "file/contacts.txt"},
        // Longer than any one name a file system takes.
        {"a link to a name too long", std::string(300, 'n')},
        {"a link to nothing", "missing"},
    };
    for (const LinkCase& test : cases) {
        SCOPED_TRACE(test.name);
        const TempDirectory directory;
        std::ofstream("file") << "Ada Lovelace 1815 ada@x 555-1\n";
        ASSERT_EQ(symlink(test.target.c_str(), CONTACTS_FILE), 0) << std::strerror(errno);
        ContactBook book;
        bool loaded = false;
        std::string written;
        {
            const ErrorCapture errors;
            const DialogueCapture dialogue;
            loaded = loadContacts(book);
            written = dialogue.written();
        }
        EXPECT_TRUE(loaded);
        EXPECT_EQ(written, session::loaded(0));
        EXPECT_EQ(contentsOf("errors"), "");
    }
}

// Counts the flushes of what it keeps, and keeps what had been written at the first one.
class FlushWatch : public std::stringbuf {
public:
    std::atomic<bool> flushed{false};
    std::string atFirstFlush;

protected:
    int sync() override {
        if (!flushed) {
            atFirstFlush = str();
            flushed = true;
        }
        return 0;
    }
};

// Opening a FIFO waits until something writes into it: the loading heading is on the screen
// by then, not held back while the program waits.
TEST(LoadContactsFile, HeadingIsShownBeforeAFifoIsWaitedFor) {
    const TempDirectory directory;
    ASSERT_EQ(mkfifo(CONTACTS_FILE, 0600), 0);
    FlushWatch output;
    std::atomic<bool> shownBeforeWriting{false};
    // Writes the book once the heading shows, or after a while, so that a loader that does
    // not show it still ends.
    std::thread writer([&output, &shownBeforeWriting] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!output.flushed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        shownBeforeWriting = output.flushed.load();
        std::ofstream(CONTACTS_FILE) << "Ada Lovelace 1815 ada@x 555-1\n";
    });
    ContactBook book;
    bool loaded = false;
    {
        std::istringstream typed;
        const StreamRedirect redirect(typed.rdbuf(), &output);
        loaded = loadContacts(book);
    }
    writer.join();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(shownBeforeWriting) << "the heading was held back while the FIFO was opened";
    EXPECT_EQ(output.atFirstFlush, session::LOADING);
    EXPECT_EQ(output.str(), session::loaded(1));
}

// Opening a file nobody writes to yet (a FIFO) waits, and a signal may interrupt the wait;
// the open is tried again, not reported as a failure. The writer comes only once an open was
// interrupted and tried again.
TEST(LoadContactsFile, InterruptedOpenIsTriedAgain) {
    const TempDirectory directory;
    ASSERT_EQ(mkfifo(CONTACTS_FILE, 0600), 0);
    const InjectedFaults faults;
    std::atomic<bool> triedAgain{false};
    std::thread writer = uninterruptedThread([&faults, &triedAgain] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (faults.opens() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        triedAgain = faults.opens() >= 2;
        std::ofstream(CONTACTS_FILE) << "Ada Lovelace 1815 ada@x 555-1\n";
    });
    ContactBook book;
    bool loaded = false;
    {
        const Interruptions interruptions;
        const DialogueCapture dialogue;
        loaded = loadContacts(book);
    }
    writer.join();
    EXPECT_TRUE(triedAgain) << "no open was interrupted and tried again";
    EXPECT_TRUE(loaded);
    EXPECT_EQ(recordsOf(book.list()), std::vector<std::string>{"Ada|Lovelace|ada@x|555-1|1815"});
}

// With no descriptor left, the file cannot be told from an empty one by opening it; that must
// be reported, not shown as an empty book.
TEST(LoadContactsFile, NoDescriptorLeftIsReportedNotAnEmptyBook) {
#ifdef ADDRESSBOOK_SANITIZED
    GTEST_SKIP() << "the sanitizers' own checks need free descriptors";
#endif
    const TempDirectory directory;
    std::ofstream(CONTACTS_FILE) << "Ada Lovelace 1815 ada@x 555-1\n";
    ContactBook book;
    bool loaded = true;
    std::string written;
    {
        const ErrorCapture errors;
        const DescriptorLimit limit(static_cast<rlim_t>(lowestFreeDescriptor()));
        const DialogueCapture dialogue;
        loaded = loadContacts(book);
        written = dialogue.written();
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(book.list().getCount(), 0);
    EXPECT_EQ(written, session::LOADING);
    EXPECT_EQ(contentsOf("errors"), session::diagnostic("cannot read contacts.txt", EMFILE));
}

}  // namespace

#else

#include <gtest/gtest.h>

// Windows has none of the files these tests arrange: the suite is listed as skipped here.
TEST(PosixLoader, NeedsAPosixSystem) {
    GTEST_SKIP() << "needs a POSIX system's calls, which Windows does not have";
}
#endif
