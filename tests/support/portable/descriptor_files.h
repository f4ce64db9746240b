#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstddef>

// Files as descriptors of the C runtime, the way the program's own calls see them.

// An empty file opened for writing only, in binary, or -1.
inline int createFile(const char* name) {
#ifdef _WIN32
    return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
#endif
}

// A file opened for reading only, in binary, or -1.
inline int openFile(const char* name) {
#ifdef _WIN32
    return _open(name, _O_RDONLY | _O_BINARY);
#else
    return open(name, O_RDONLY | O_CLOEXEC);
#endif
}

// Reads at most count bytes; the number read, or -1.
inline long readDescriptor(int descriptor, char* bytes, std::size_t count) {
#ifdef _WIN32
    return _read(descriptor, bytes, static_cast<unsigned>(count));
#else
    return static_cast<long>(read(descriptor, bytes, count));
#endif
}

inline void closeDescriptor(int descriptor) {
#ifdef _WIN32
    _close(descriptor);
#else
    close(descriptor);
#endif
}
