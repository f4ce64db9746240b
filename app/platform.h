#pragma once

#include <cstddef>

// The few system calls the program makes, one implementation for each kind of system
// (platform_posix.cpp, platform_windows.cpp), chosen when the program is built. Descriptors
// are the C runtime's small integers, 0 to 2 the standard streams. A failure is an errno
// value, so that everything above this layer, and the diagnostic's text, is the same on
// every system.
namespace platform {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// Reads at most count bytes (count at least 1) into bytes. Waits until some arrive, however
// the descriptor is set up, and retries a read that was interrupted, so that waiting never
// looks like failing. Returns the number read, 0 at the end of the input, or -1 with errno
// set when the read failed.
[[nodiscard]] std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count);

// Writes all count bytes, waiting and retrying as readSome does; false, with errno set, when a
// write failed. A write that makes no progress and gives no reason counts as an I/O error,
// since waiting for it would spin.
[[nodiscard]] bool writeAll(int descriptor, const char* bytes, std::size_t count);

// Opens a file for reading in binary. Returns its descriptor, or -1 when there is nothing to
// read: failure is 0 then when the file is missing, may not be read by this user or is a
// directory, and otherwise the errno of what failed.
[[nodiscard]] int openForReading(const char* name, int& failure);

// Closes a descriptor that openForReading gave.
void closeFile(int descriptor);

}  // namespace platform
