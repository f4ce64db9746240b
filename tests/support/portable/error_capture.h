#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "descriptor_redirect.h"

// Sends standard error into the file "errors" of the current directory for its lifetime. On
// POSIX systems files can grow to a megabyte meanwhile: a diagnostic that is written without
// end stops the test with SIGXFSZ instead of filling the disk.
class ErrorCapture {
public:
    ErrorCapture() : descriptor(openErrors()), redirect(2, descriptor) {
#ifndef _WIN32
        getrlimit(RLIMIT_FSIZE, &savedLimit);
        const rlimit bound{rlim_t{1} << 20, savedLimit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &bound);
#endif
    }
    ~ErrorCapture() {
#ifdef _WIN32
        _close(descriptor);
#else
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        close(descriptor);
#endif
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    [[nodiscard]] int file() const { return descriptor; }

private:
    static int openErrors() {
#ifdef _WIN32
        return _open("errors", _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        return open("errors", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
#endif
    }

    int descriptor;
    DescriptorRedirect redirect;
#ifndef _WIN32
    rlimit savedLimit{};
#endif
};
