#pragma once

#include <windows.h>

namespace platform {

// The Win32 and C runtime calls that the Windows platform file makes, reached through this
// table. The program leaves it as it is; a test points an entry at a fake, to make a call fail
// in a way no real handle shows, and puts it back. ReadFile and WriteFile are taken without
// their OVERLAPPED argument, which the program never uses.
struct SystemCalls {
    BOOL (*readFile)(HANDLE handle, void* bytes, DWORD count, DWORD* got);
    BOOL (*writeFile)(HANDLE handle, const void* bytes, DWORD count, DWORD* written);
    int (*open)(const char* name, int flags);
    int (*close)(int descriptor);
    BOOL (*closeHandle)(HANDLE handle);
};

// The table in use: the real calls, unless a test has changed an entry.
SystemCalls& systemCalls();

}  // namespace platform
