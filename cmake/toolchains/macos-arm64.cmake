# macOS on Apple silicon (arm64).
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(addressbook_zig_target aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
