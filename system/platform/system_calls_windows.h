#pragma once

// The table of the Win32 calls that the Windows platform makes, for tests to fake.
#include <windows.h>

namespace platform {

// The Win32 and C runtime calls that the Windows platform file makes, reached through this
// table. The program leaves it as it is; a test points an entry at a fake, to make a call fail
// in a way no real handle shows, or to stand in for a console, and puts it back. ReadFile and
// WriteFile are taken without their OVERLAPPED argument, ReadConsoleW without its control
// argument and WriteConsoleW without its reserved one, which the program never uses.
struct SystemCalls {
    BOOL (*readFile)(HANDLE handle, void* bytes, DWORD count, DWORD* got);
    BOOL (*writeFile)(HANDLE handle, const void* bytes, DWORD count, DWORD* written);
    // CreateFileA of an existing file for reading, shared with other readers and writers.
    HANDLE (*createFile)(const char* name);
    int (*close)(int descriptor);
    BOOL (*closeHandle)(HANDLE handle);
    // Succeeds only on a console handle.
    BOOL (*getConsoleMode)(HANDLE handle, DWORD* mode);
    BOOL (*readConsole)(HANDLE handle, char16_t* units, DWORD count, DWORD* got);
    BOOL (*writeConsole)(HANDLE handle, const char16_t* units, DWORD count, DWORD* written);
    // The PIPE_ flags of a pipe handle; fails on any other handle.
    BOOL (*getPipeState)(HANDLE handle, DWORD* state);
    // PeekNamedPipe, asking for nothing: succeeds on a Windows pipe whose writer is still
    // there or that still holds bytes; fails on every other handle, and on a pipe that its
    // writer closed and that has nothing left.
    BOOL (*peekPipe)(HANDLE handle);
    // FILE_TYPE_DISK, FILE_TYPE_CHAR (a console, NUL), FILE_TYPE_PIPE or FILE_TYPE_UNKNOWN.
    DWORD (*getFileType)(HANDLE handle);
    void (*sleep)(DWORD milliseconds);
};

// The table in use: the real calls, unless a test has changed an entry.
SystemCalls& systemCalls();

}  // namespace platform
