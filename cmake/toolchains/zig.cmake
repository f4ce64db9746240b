# A port built with zig 0.11.0's clang, libc++ and C libraries, for the zig target that the
# including file sets in addressbook_zig_target. zig is fetched by fetch_zig.sh into
# $ADDRESSBOOK_TOOLS, build/tools of the source tree unless set.
include(${CMAKE_CURRENT_LIST_DIR}/zig_location.cmake)

# CMake takes a compiler as a program without arguments: each of zig's tools gets a small
# script that carries the target. zig keeps what it builds for a target (its C and C++
# libraries) in a cache beside it. The compilers drop -Wl,-v, with which CMake asks a linker
# to show its search paths and which zig's Mach-O linker refuses.
set(addressbook_wrappers ${addressbook_tools}/zig-wrappers/${addressbook_zig_target})
foreach(tool IN ITEMS cc c++ ar ranlib)
    if(tool MATCHES "^c")
        set(target_option " -target ${addressbook_zig_target}")
        set(filter "for argument do\n    shift\n"
            "    [ \"$argument\" = -Wl,-v ] || set -- \"$@\" \"$argument\"\ndone\n")
    else()
        set(target_option "")
        set(filter "")
    endif()
    set(script "#!/bin/sh\n# zig ${tool} for ${addressbook_zig_target}, made by zig.cmake.\n"
        "export ZIG_GLOBAL_CACHE_DIR='${addressbook_tools}/zig-cache'\n" ${filter}
        "exec '${addressbook_zig}' ${tool}${target_option} \"$@\"\n")
    string(JOIN "" script ${script})
    set(wrapper ${addressbook_wrappers}/${tool})
    if(EXISTS ${wrapper})
        file(READ ${wrapper} written)
    else()
        set(written "")
    endif()
    if(NOT written STREQUAL script)
        file(WRITE ${wrapper} "${script}")
        file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
            GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
set(CMAKE_C_COMPILER ${addressbook_wrappers}/cc)
set(CMAKE_CXX_COMPILER ${addressbook_wrappers}/c++)
set(CMAKE_AR ${addressbook_wrappers}/ar CACHE FILEPATH "zig's ar")
set(CMAKE_RANLIB ${addressbook_wrappers}/ranlib CACHE FILEPATH "zig's ranlib")
# zig brings its own headers and libraries; nothing of the build host's is to be found.
set(CMAKE_FIND_ROOT_PATH ${addressbook_tools}/zig-0.11.0/lib)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
