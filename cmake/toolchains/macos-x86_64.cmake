# macOS on Intel (x86-64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(addressbook_zig_target x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
