# Linux x86-64 with musl, linked statically: one program that runs on any x86-64 Linux,
# whatever its C library, and here natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(addressbook_zig_target x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
# zig has no strip of its own; the build host's handles x86-64 ELF.
set(CMAKE_STRIP /usr/bin/strip CACHE FILEPATH "strip")
