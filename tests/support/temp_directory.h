/*
 * Moves the whole process into a new temporary directory and, on destruction, back again, so
 * relative file names stay apart; nested objects must end in reverse order.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes a fresh empty directory the current one for the lifetime of the object.
class TempDirectory {
public:
    TempDirectory() : previous(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "addressbook-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern then holds the real name.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~TempDirectory() {
        // Leave first, or the process would stand in a deleted directory.
        std::filesystem::current_path(previous);
        // With an error code a failed removal doesn't throw, which in a destructor would terminate
        // the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    TempDirectory(TempDirectory&&) = delete;
    TempDirectory& operator=(TempDirectory&&) = delete;

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};
