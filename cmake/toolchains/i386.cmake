# Linux i386 (32-bit). Its programs run on the x86-64 build host itself, through the i386
# runtimes of Debian's multiarch.
set(addressbook_processor i686)
set(addressbook_triplet i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
