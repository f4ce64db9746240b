#pragma once

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

// For its lifetime, a standard stream of the process (0, 1 or 2) refers to what another
// descriptor refers to; the original comes back afterwards. The C library's buffers are
// flushed on the way in and out, so that the test's own output goes where it was meant to.
// On POSIX systems the descriptor itself is redirected. On Windows, where the program finds
// its standard streams as the process's standard handles, the standard handle is set to a
// handle of its own for the same file: closing it, as the program does at the end of a run,
// takes nothing from the test.
class DescriptorRedirect {
public:
    DescriptorRedirect(int target, int replacement) : redirected(target) {
        std::fflush(nullptr);
#ifdef _WIN32
        saved = GetStdHandle(which());
        DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(replacement)),
                        GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS);
        SetStdHandle(which(), own);
#else
        saved = dup(target);
        dup2(replacement, redirected);
#endif
    }
    ~DescriptorRedirect() {
        std::fflush(nullptr);
#ifdef _WIN32
        // The program closes its standard output and clears the standard handle; one it left
        // open is closed here.
        if (GetStdHandle(which()) == own) {
            CloseHandle(own);
        }
        SetStdHandle(which(), saved);
#else
        if (saved >= 0) {
            dup2(saved, redirected);
            close(saved);
        }
#endif
    }
    DescriptorRedirect(const DescriptorRedirect&) = delete;
    DescriptorRedirect& operator=(const DescriptorRedirect&) = delete;

private:
    int redirected;
#ifdef _WIN32
    [[nodiscard]] DWORD which() const {
        return redirected == 0   ? STD_INPUT_HANDLE
               : redirected == 1 ? STD_OUTPUT_HANDLE
                                 : STD_ERROR_HANDLE;
    }
    HANDLE saved = nullptr;
    HANDLE own = nullptr;
#else
    int saved = -1;
#endif
};
