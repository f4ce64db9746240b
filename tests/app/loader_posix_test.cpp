// The loader where only a POSIX system can arrange the file: permissions that root must drop
// to meet, a FIFO whose open a signal interrupts, no descriptor left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "contact_book.h"
#include "descriptor_limit.h"
#include "error_capture.h"
#include "file_contents.h"
#include "interruptions.h"
#include "loader.h"
#include "ordinary_user.h"
#include "session_text.h"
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
        const ConsoleCapture console;
        quiet = loadContacts(book.list) && book.list.getCount() == 0 &&
                console.written() == session::loaded(0);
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

// Opening a file nobody writes to yet (a FIFO) waits, and a signal may interrupt the wait;
// the open is tried again, not reported as a failure.
TEST(LoadContactsFile, InterruptedOpenIsTriedAgain) {
    const TempDirectory directory;
    ASSERT_EQ(mkfifo(CONTACTS_FILE, 0600), 0);
    std::thread writer = uninterruptedThread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ofstream(CONTACTS_FILE) << "Ada Lovelace 1815 ada@x 555-1\n";
    });
    ContactBook book;
    bool loaded = false;
    {
        const Interruptions interruptions;
        const ConsoleCapture console;
        loaded = loadContacts(book.list);
    }
    writer.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(recordsOf(book.list), std::vector<std::string>{"Ada|Lovelace|ada@x|555-1|1815"});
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
        const ConsoleCapture console;
        loaded = loadContacts(book.list);
        written = console.written();
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(book.list.getCount(), 0);
    EXPECT_EQ(written, session::LOADING);
    EXPECT_EQ(contentsOf("errors"), "addressbook: cannot read contacts.txt: Too many open files\n");
}

}  // namespace
