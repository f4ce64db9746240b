# A Linux port built with one of Debian's cross compilers, for the processor and GNU triplet
# that the including file sets in addressbook_processor and addressbook_triplet. The port's
# headers and libraries are looked for in the cross compiler's own root only, and the build
# host's programs on the build host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${addressbook_processor})
set(CMAKE_C_COMPILER ${addressbook_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${addressbook_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${addressbook_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
