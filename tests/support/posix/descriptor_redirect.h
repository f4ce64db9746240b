#pragma once

#include <unistd.h>

#include <cstdio>

// For its lifetime, a standard descriptor refers to what another descriptor refers to; the
// original comes back afterwards. The C library's buffers are flushed on the way in and out,
// so that the test's own output goes where it was meant to.
class DescriptorRedirect {
public:
    DescriptorRedirect(int target, int replacement) : redirected(target), saved(dup(target)) {
        std::fflush(nullptr);
        dup2(replacement, redirected);
    }
    ~DescriptorRedirect() {
        std::fflush(nullptr);
        if (saved >= 0) {
            dup2(saved, redirected);
            close(saved);
        }
    }
    DescriptorRedirect(const DescriptorRedirect&) = delete;
    DescriptorRedirect& operator=(const DescriptorRedirect&) = delete;
    DescriptorRedirect(DescriptorRedirect&&) = delete;
    DescriptorRedirect& operator=(DescriptorRedirect&&) = delete;

private:
    int redirected;
    int saved;
};
