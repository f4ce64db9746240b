# macOS 11 and later, for the processor and zig target that the including file sets in
# CMAKE_SYSTEM_PROCESSOR and addressbook_zig_target. Its programs cannot run here.
set(CMAKE_SYSTEM_NAME Darwin)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
# The Mach-O tools CMake asks for, from the build host's LLVM: nothing built here is installed.
set(CMAKE_INSTALL_NAME_TOOL /usr/bin/llvm-install-name-tool-14 CACHE FILEPATH "install_name_tool")
set(CMAKE_OTOOL /usr/bin/llvm-otool-14 CACHE FILEPATH "otool")
