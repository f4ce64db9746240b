#pragma once

#include <sys/resource.h>
#include <unistd.h>

// The lowest descriptor number that is free now.
inline int lowestFreeDescriptor() {
    const int probe = dup(STDIN_FILENO);
    close(probe);
    return probe;
}

// Sets the limit of open descriptors until destroyed: with the lowest free descriptor as the
// limit, the next open finds none free; with 0, even poll fails.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit) {
        getrlimit(RLIMIT_NOFILE, &saved);
        const rlimit tight{limit, saved.rlim_max};
        setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved{};
};
