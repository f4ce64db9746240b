# Where zig 0.11.0 is, in addressbook_zig, and the one error when it is not there: fetch_zig.sh
# puts it into $ADDRESSBOOK_TOOLS, build/tools of the source tree unless set.
if(DEFINED ENV{ADDRESSBOOK_TOOLS})
    set(addressbook_tools $ENV{ADDRESSBOOK_TOOLS})
else()
    get_filename_component(addressbook_tools ${CMAKE_CURRENT_LIST_DIR}/../../build/tools ABSOLUTE)
endif()
set(addressbook_zig ${addressbook_tools}/zig-0.11.0/zig)
if(NOT EXISTS ${addressbook_zig})
    message(FATAL_ERROR "zig 0.11.0 is not in ${addressbook_tools}: fetch it with "
        "bash cmake/toolchains/fetch_zig.sh")
endif()
