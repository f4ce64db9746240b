#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// Makes a fresh empty directory the current one for the lifetime of the object.
class TempDirectory {
public:
    TempDirectory() : previous(std::filesystem::current_path()), path(freshDirectory()) {
        std::filesystem::current_path(path);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

private:
    // A new directory under the system's temporary one: mkdtemp's, open only to this user, on
    // POSIX systems; on Windows one with a random name that did not exist before.
    static std::filesystem::path freshDirectory() {
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
#ifdef _WIN32
        std::random_device random;
        for (;;) {
            std::filesystem::path candidate = parent / ("addressbook-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                return candidate;
            }
        }
#else
        std::string pattern = (parent / "addressbook-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
#endif
    }

    std::filesystem::path previous;
    std::filesystem::path path;
};
