#pragma once

#include <cstddef>

// The few system calls the program makes, one implementation for each kind of system
// (platform_posix.cpp, platform_windows.cpp), chosen when the program is built. Descriptors
// are the C runtime's small integers, 0 to 2 the standard streams. A failure is an errno
// value, so that everything above this layer, and the diagnostic's text, is the same on
// every system. Files of any size the file system holds are read, on 32-bit systems too.
namespace platform {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// Reads at most count bytes (count at least 1) into bytes. Waits until some arrive, however
// the descriptor is set up, and retries a read that was interrupted, so that waiting never
// looks like failing. Returns the number read, 0 at the end of the input, or -1 with errno
// set when the read failed. A descriptor that is not open, or that reports an error while
// it is waited for, fails with the errno that says so.
[[nodiscard]] std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count);

// Writes all count bytes, waiting and retrying as readSome does; false, with errno set, when a
// write failed. A write that makes no progress and gives no reason counts as an I/O error,
// since waiting for it would spin.
[[nodiscard]] bool writeAll(int descriptor, const char* bytes, std::size_t count);

// What opening a file for reading gave: its descriptor, or -1 when there is nothing to read.
// failure is 0 then when the file is missing, may not be read by this user or is a directory,
// and otherwise the errno of what failed.
struct OpenedFile {
    int descriptor;
    int failure;
};

// Opens a file for reading in binary.
[[nodiscard]] OpenedFile openForReading(const char* name);

// Closes a descriptor that openForReading gave.
void closeFile(int descriptor);

// Closes a descriptor that output went to, a standard stream's or a file's, so that a write
// error that shows only then (on a network file system, or over a quota) is seen; false,
// with errno set, when that failed.
[[nodiscard]] bool closeAfterWriting(int descriptor);

}  // namespace platform
