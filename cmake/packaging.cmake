# What is installed, and the packages cpack makes of it: a ZIP for Windows, a static archive
# for any x86-64 Linux (ADDRESSBOOK_STATIC_ARCHIVE, the musl build), and otherwise the
# Debian package and the RPM. Each ships the documents that README.md links to, in the same
# places relative to it, so that its links work where it is installed.

set(doc_build_dir ${PROJECT_BINARY_DIR}/doc)
# The man page carries this build's version and its release date.
configure_file(${PROJECT_SOURCE_DIR}/doc/addressbook.1.in ${doc_build_dir}/addressbook.1 @ONLY)

# The documents README.md links to, and the plot that BENCHMARKS.md shows, side by side in one
# folder, with the example book in examples/ below it. Their links to each other are made to
# match: a link to doc/design.md, ../README.md or bench/scaling.png names the file alone.
set(installed_documents_dir ${doc_build_dir}/installed)
set(installed_documents "")
foreach(document IN ITEMS README.md CONTRIBUTING.md BENCHMARKS.md CHANGELOG.md doc/design.md
        doc/packaging.md doc/ports.md)
    set(source ${PROJECT_SOURCE_DIR}/${document})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "\\]\\((\\.\\./|doc/|bench/)" "](" text "${text}")
    string(REPLACE "[doc/" "[" text "${text}")
    get_filename_component(name ${document} NAME)
    set(installed ${installed_documents_dir}/${name})
    set(written "")
    if(EXISTS ${installed})
        file(READ ${installed} written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE ${installed} "${text}")
    endif()
    list(APPEND installed_documents ${installed})
endforeach()
function(addressbook_install_documents destination)
    install(FILES ${installed_documents} LICENSE bench/scaling.png DESTINATION ${destination})
    install(FILES examples/contacts.txt DESTINATION ${destination}/examples)
endfunction()

# Read by cpack before it packages: the release check and the file times.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
set(CPACK_ADDRESSBOOK_CHANGELOG_ADVICE ${ADDRESSBOOK_CHANGELOG_ADVICE})
set(CPACK_ADDRESSBOOK_SOURCE_DATE_EPOCH ${ADDRESSBOOK_SOURCE_DATE_EPOCH})
set(CPACK_PACKAGE_NAME addressbook)
set(CPACK_PACKAGE_VERSION ${ADDRESSBOOK_VERSION})
set(CPACK_PACKAGE_VENDOR "The addressbook developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive console address book")
set(CPACK_STRIP_FILES ON)
# The source archive holds the files git tracks, as the commit has them, under one folder:
#   cmake --build --preset release --target source_archive
# makes addressbook-<version>.tar.gz in the build folder, the same bytes every time for one
# commit. CPack's own source package would take whatever lies in the tree; it is off. Beside
# the tracked files the archive holds ARCHIVE_VERSION, the version and date its commit builds,
# which a tree outside git cannot work out from CHANGELOG.md alone for a commit between
# releases (version.cmake reads it).
set(CPACK_SOURCE_GENERATOR "")
if(ADDRESSBOOK_IN_GIT)
    set(source_archive ${PROJECT_BINARY_DIR}/addressbook-${ADDRESSBOOK_VERSION}.tar.gz)
    add_custom_target(source_archive
        COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar
            # Before --prefix, which git applies to a virtual file after it in some versions
            # and in none before it.
            "--add-virtual-file=addressbook-${ADDRESSBOOK_VERSION}/ARCHIVE_VERSION:${ADDRESSBOOK_VERSION} ${ADDRESSBOOK_RELEASE_DATE}"
            --prefix=addressbook-${ADDRESSBOOK_VERSION}/ -o ${source_archive}.tar HEAD
        COMMAND gzip -9nf ${source_archive}.tar
        COMMAND ${CMAKE_COMMAND} -E rename ${source_archive}.tar.gz ${source_archive}
        COMMENT "Making addressbook-${ADDRESSBOOK_VERSION}.tar.gz from the commit's files"
        VERBATIM)
endif()

if(WIN32)
    # A ZIP to unpack anywhere: the program, which needs no DLL of its own, its documents,
    # and the example book to try it on.
    install(TARGETS addressbook RUNTIME DESTINATION .)
    addressbook_install_documents(.)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x86_64)
elseif(ADDRESSBOOK_STATIC_ARCHIVE)
    # One folder to unpack anywhere, as the ZIP: the program, its man page (man
    # ./addressbook.1), its documents and the example book.
    install(TARGETS addressbook RUNTIME DESTINATION .)
    install(FILES ${doc_build_dir}/addressbook.1 DESTINATION .)
    addressbook_install_documents(.)
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/system_package.cmake)
endif()
include(CPack)
