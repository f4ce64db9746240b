#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "descriptor_redirect.h"

// Sends standard error into the file "errors" of the current directory for its lifetime.
// Files can grow to a megabyte meanwhile: a diagnostic that is written without end stops the
// test with SIGXFSZ instead of filling the disk.
class ErrorCapture {
public:
    ErrorCapture()
        : descriptor(open("errors", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)),
          redirect(STDERR_FILENO, descriptor) {
        getrlimit(RLIMIT_FSIZE, &savedLimit);
        const rlimit bound{rlim_t{1} << 20, savedLimit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &bound);
    }
    ~ErrorCapture() {
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        close(descriptor);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    ErrorCapture(ErrorCapture&&) = delete;
    ErrorCapture& operator=(ErrorCapture&&) = delete;

    [[nodiscard]] int file() const { return descriptor; }

private:
    int descriptor;
    DescriptorRedirect redirect;
    rlimit savedLimit{};
};
