# The system's own packages, the Debian package and the RPM, installed under the system's
# folders: the program, its man page, the copyright and changelog in the distributions' forms,
# the documents and the example book. Included by packaging.cmake, whose CPack settings these
# complete.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The copyright file in Debian's machine-readable format, with the terms of LICENSE: from
# "Permission" on, each line indented by one space and each empty line a lone ".".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^.*\n(Permission)" "\\1" license_terms "${license_text}")
string(REGEX REPLACE "\n+$" "" license_terms "${license_terms}")
string(REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REPLACE "\n" "\n " ADDRESSBOOK_LICENSE_TERMS " ${license_terms}")
configure_file(${PROJECT_SOURCE_DIR}/doc/copyright.in ${doc_build_dir}/copyright @ONLY)
# Manual pages and changelogs are shipped compressed with gzip -9n: best compression, and no
# file name or time stamp inside, so the package builds byte for byte the same again.
add_custom_command(OUTPUT ${doc_build_dir}/addressbook.1.gz
    COMMAND gzip -9nkf ${doc_build_dir}/addressbook.1
    DEPENDS ${doc_build_dir}/addressbook.1
    VERBATIM)
# The package's changelog in Debian's form, and in RPM's, from CHANGELOG.md.
function(addressbook_package_changelog output format)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${output} -DVERSION=${ADDRESSBOOK_VERSION}
            -DDATE=${ADDRESSBOOK_PACKAGE_DATE} -DMAINTAINER=${ADDRESSBOOK_MAINTAINER}
            -DFORMAT=${format} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package_changelog.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package_changelog.cmake
        VERBATIM)
endfunction()
addressbook_package_changelog(${doc_build_dir}/changelog debian)
add_custom_command(OUTPUT ${doc_build_dir}/changelog.gz
    COMMAND gzip -9nkf ${doc_build_dir}/changelog
    DEPENDS ${doc_build_dir}/changelog
    VERBATIM)
set(rpm_changelog ${doc_build_dir}/rpm-changelog)
addressbook_package_changelog(${rpm_changelog} rpm)
add_custom_target(addressbook_docs ALL
    DEPENDS ${doc_build_dir}/addressbook.1.gz ${doc_build_dir}/changelog.gz ${rpm_changelog})

# Notes which of the install's folders do not exist yet, in the build tree, for the
# uninstall to remove them again once they are empty. Each prefix has its own note, so
# that cpack's staging install leaves the one of a real install alone.
install(CODE "
    set(folders_note \"${PROJECT_BINARY_DIR}/install-folders\")
    string(MD5 prefix_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(created \"\")
    foreach(folder IN ITEMS ${CMAKE_INSTALL_DOCDIR}/examples ${CMAKE_INSTALL_DOCDIR}
            ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_DATAROOTDIR}/doc
            ${CMAKE_INSTALL_DATAROOTDIR} ${CMAKE_INSTALL_BINDIR})
        if(NOT EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
            string(APPEND created \"\${folder}\\n\")
        endif()
    endforeach()
    file(WRITE \"\${folders_note}-\${prefix_key}.txt\" \"\${created}\")")
install(TARGETS addressbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${doc_build_dir}/addressbook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc_build_dir}/copyright ${doc_build_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
addressbook_install_documents(${CMAKE_INSTALL_DOCDIR})
# Takes away what the rules above install, without the install manifest.
configure_file(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake.in ${PROJECT_BINARY_DIR}/uninstall.cmake
    @ONLY)

set(CPACK_PACKAGE_CONTACT ${ADDRESSBOOK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION "addressbook keeps contacts (first name, last name, email,
phone, birth date) loaded at start-up from contacts.txt in the current
directory, and works through a numbered menu: add a record, add or modify
one field of a chosen record (a filled field is replaced only after
confirmation), print all records, exit. The file is never written.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY addressbook)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies (libc6, libstdc++6, libgcc-s1) are read off the binary; for a port,
# off the runtimes of its architecture that Debian's multiarch installs beside the host's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Debian's name for the port's processor; dpkg would give the build host's.
    set(debian_architectures i686=i386 i386=i386 aarch64=arm64 s390x=s390x x86_64=amd64)
    foreach(pair IN LISTS debian_architectures)
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 processor)
        if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
            list(GET pair 1 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        endif()
    endforeach()
    if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
endif()
# The RPM, for Fedora, openSUSE and RHEL, from the same install rules. Its requirements are
# read off the binary by rpmbuild; its changelog is CHANGELOG.md's releases in RPM's form.
# Its build time and host are the release's, and no build-id links are made, so that a
# commit builds to the same bytes again.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Applications/Productivity)
set(CPACK_RPM_PACKAGE_SUMMARY "Interactive console address book")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/doc)
set(CPACK_RPM_USER_FILELIST "%license %{_docdir}/addressbook/copyright")
set(CPACK_RPM_CHANGELOG_FILE ${rpm_changelog})
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${ADDRESSBOOK_MAINTAINER}
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
