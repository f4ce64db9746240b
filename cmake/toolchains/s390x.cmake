# Linux s390x (64-bit, big-endian). Its programs run under qemu-user, with the cross
# compiler's root as theirs.
set(addressbook_processor s390x)
set(addressbook_triplet s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-s390x -L /usr/s390x-linux-gnu)
