# addressbook_build_flags, which every target of ours links: the language standard, warnings,
# the sanitizers when asked for, and Debian's default hardening.
add_library(addressbook_build_flags INTERFACE)
target_compile_features(addressbook_build_flags INTERFACE cxx_std_17)

# The flags below are GCC's and Clang's; another compiler gets none of them.
set(gcc_or_clang "$<CXX_COMPILER_ID:GNU,Clang,AppleClang>")
target_compile_options(addressbook_build_flags INTERFACE
    "$<${gcc_or_clang}:-Wall;-Wextra;-Wpedantic;-Wconversion;-Wshadow>")
if(NOT WIN32)
    # 64-bit file offsets and inode numbers on 32-bit systems too, so that a file of any size
    # on any file system can be opened and read; they are the only kind on 64-bit systems.
    # They change struct stat and off_t, so every part of the build is made with them.
    target_compile_definitions(addressbook_build_flags INTERFACE _FILE_OFFSET_BITS=64)
endif()
if(ADDRESSBOOK_SANITIZE)
    # Any sanitizer report fails the run instead of printing and going on.
    target_compile_options(addressbook_build_flags INTERFACE
        -fsanitize=${ADDRESSBOOK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(addressbook_build_flags INTERFACE -fsanitize=${ADDRESSBOOK_SANITIZE})
    # Lets the few tests that starve a process of memory or descriptors skip themselves.
    target_compile_definitions(addressbook_build_flags INTERFACE ADDRESSBOOK_SANITIZED)
endif()
if(ADDRESSBOOK_BUILD_FUZZERS)
    # Coverage instrumentation for the libraries; the fuzz targets add libFuzzer's main.
    target_compile_options(addressbook_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Debian's default hardening (ADDRESSBOOK_HARDEN).
if(ADDRESSBOOK_HARDEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckCXXCompilerFlag)
    include(CheckPIESupported)
    check_pie_supported()
    # Checked variants of memcpy, read and the like where the compiler knows the sizes. It
    # needs optimization. A toolchain that fortifies by itself (Ubuntu's, at level 3) or flags
    # that ask for a level already keep theirs: this only fills in where nothing is set.
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -O2)
    check_cxx_source_compiles("#include <cstdio>
#ifndef _FORTIFY_SOURCE
#error not fortified
#endif
int main() { return 0; }" toolchain_fortifies)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT toolchain_fortifies)
        target_compile_definitions(addressbook_build_flags INTERFACE
            "$<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>")
    endif()
    # Probed one by one: stack clash and control-flow protection exist only on some targets.
    # Windows probes every large stack frame anyway, and MinGW's GCC 12 fails on some
    # functions with -fstack-clash-protection, so it is not asked for there. A flag that a
    # compiler takes but does nothing with for this target (clang's stack clash protection on
    # macOS) only warns, and would fail a build with warnings as errors.
    set(hardening_flags -fstack-protector-strong -fcf-protection)
    if(NOT WIN32)
        list(APPEND hardening_flags -fstack-clash-protection)
    endif()
    set(CMAKE_REQUIRED_FLAGS -Werror)
    foreach(flag IN LISTS hardening_flags)
        string(MAKE_C_IDENTIFIER "have${flag}" have_flag)
        check_cxx_compiler_flag(${flag} ${have_flag})
        if(${have_flag})
            target_compile_options(addressbook_build_flags INTERFACE ${flag})
        endif()
    endforeach()
    unset(CMAKE_REQUIRED_FLAGS)
    # MinGW keeps the stack protector's run-time checks in a library of their own, which the
    # compiler driver links in only when told the flag at link time too.
    if(MINGW AND have_fstack_protector_strong)
        target_link_options(addressbook_build_flags INTERFACE -fstack-protector-strong)
    endif()
    # Read-only relocations, resolved at start-up, where the linker knows them; and
    # position-independent executables.
    include(CheckLinkerFlag)
    check_linker_flag(CXX "LINKER:-z,relro,-z,now" have_relro_now)
    if(have_relro_now)
        target_link_options(addressbook_build_flags INTERFACE LINKER:-z,relro,-z,now)
    endif()
    set_property(TARGET addressbook_build_flags PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
endif()

if(MINGW)
    # Everything linked in, the C++ runtime and the threads library included, so that
    # addressbook.exe runs on its own. No link time in the header, so that a commit builds to
    # the same bytes every time.
    target_link_options(addressbook_build_flags INTERFACE -static LINKER:--no-insert-timestamp)
endif()
# Neither the source nor the build folder is named in what is built, debug information
# included, so that two builds of one commit in two folders give the same bytes. The build
# folder's map comes last, so that it holds for a build folder inside the source tree.
target_compile_options(addressbook_build_flags INTERFACE
    "$<${gcc_or_clang}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.;-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
