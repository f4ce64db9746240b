# Linux arm64. Its programs run under qemu-user, with the cross compiler's root as theirs.
set(addressbook_processor aarch64)
set(addressbook_triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L /usr/aarch64-linux-gnu)
