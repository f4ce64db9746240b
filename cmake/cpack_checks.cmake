# Read by cpack before it builds each package. A package is of a released version, or of a
# tree built on one (cmake/version.cmake): CHANGELOG.md must release the project's version.
if(CPACK_ADDRESSBOOK_SOURCE_DATE_EPOCH STREQUAL "")
    message(FATAL_ERROR "${CPACK_ADDRESSBOOK_CHANGELOG_ADVICE}")
endif()

# Every file in a package is dated by SOURCE_DATE_EPOCH, the release's (or, after it, the
# commit's day) unless the caller sets one, so that a package built again from the same commit
# is the same to the byte.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_ADDRESSBOOK_SOURCE_DATE_EPOCH})
endif()

# The Debian package's dependencies are read off the binary by dpkg-shlibdeps, and CPack finds
# the binary with `file`; without either it would fail obscurely or build a package without
# its Depends line.
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(ADDRESSBOOK_FILE_COMMAND file)
    find_program(ADDRESSBOOK_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT ADDRESSBOOK_FILE_COMMAND OR NOT ADDRESSBOOK_DPKG_SHLIBDEPS)
        message(FATAL_ERROR "The Debian package needs the commands file and dpkg-shlibdeps: "
            "sudo apt-get install file dpkg-dev")
    endif()
endif()
