# The version this tree builds, and the date it is released on, from CHANGELOG.md.
#
# ADDRESSBOOK_VERSION is the project's version when CHANGELOG.md releases it ("## 1.2.0 -
# YYYY-MM-DD"), holds nothing under "## Unreleased", and, in a git checkout, the checked-out
# commit is the one that added that heading. A tree that holds more than a release says so in
# its version, so that no two different contents share one: <version>+dev after the release
# of <version>, <version>~dev before it (both sort where they belong, for dpkg and rpm),
# followed by .g and the commit's abbreviated hash in a git checkout.
#
# ADDRESSBOOK_RELEASE_DATE dates the man page: the release's date, the commit's day for a
# tree after or before it in a git checkout, or "unreleased" otherwise.
# ADDRESSBOOK_SOURCE_DATE_EPOCH dates every file in a package: the start (00:00 UTC) of the
# release's day, or of the commit's day after it. Packaging lowers to it every time that is
# later, and no file of a build is older than that day, so that a commit builds to the same
# bytes again whenever it is built. A version with no release yet has none, and packaging
# refuses it (cpack_checks.cmake), as the release preset does (ADDRESSBOOK_RELEASE).
#
# ADDRESSBOOK_IN_GIT says whether the source folder is a git checkout: a clone, a worktree or a
# submodule, whose .git is a folder or a file. The version is then written to VERSION in the
# build folder too, for scripts.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines)

# The release's date, and whether anything is written under Unreleased.
set(release_date "")
set(unreleased_entries FALSE)
set(in_unreleased FALSE)
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^## ")
        set(in_unreleased FALSE)
        if(line STREQUAL "## Unreleased")
            set(in_unreleased TRUE)
        elseif(line MATCHES "^## ${PROJECT_VERSION} - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            set(release_date ${CMAKE_MATCH_1})
        endif()
    elseif(in_unreleased AND line MATCHES "^- ")
        set(unreleased_entries TRUE)
    endif()
endforeach()

# In a git checkout, the release is the commit that added its heading, and any commit after
# it holds more than the release, whether or not CHANGELOG.md says so yet.
find_package(Git QUIET)
set(ADDRESSBOOK_IN_GIT FALSE)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    set(ADDRESSBOOK_IN_GIT TRUE)
endif()
# A new commit may be a new version, a release's as much as any other: the configure runs
# again when HEAD moves, or the branch it names. Git names the files, wherever a worktree or
# a submodule keeps them.
if(ADDRESSBOOK_IN_GIT)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
            --git-path HEAD --symbolic-full-name HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE head_paths OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" head_paths "${head_paths}")
    list(GET head_paths 0 head_file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_file})
    list(LENGTH head_paths head_path_count)
    if(head_path_count GREATER 1)
        list(GET head_paths 1 branch)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                --git-path ${branch}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE branch_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        # A branch kept only in packed-refs has no file of its own.
        if(EXISTS "${branch_file}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${branch_file})
        endif()
    endif()
endif()
set(after_release FALSE)
if(ADDRESSBOOK_IN_GIT AND NOT release_date STREQUAL "" AND NOT unreleased_entries)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%H
            "-S## ${PROJECT_VERSION} - ${release_date}" -- CHANGELOG.md
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE release_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT head STREQUAL release_commit)
        set(after_release TRUE)
    endif()
endif()

set(ADDRESSBOOK_VERSION ${PROJECT_VERSION})
set(ADDRESSBOOK_RELEASE_DATE ${release_date})
set(package_date ${release_date})
unset(commit_version)
if(unreleased_entries OR after_release OR release_date STREQUAL "")
    if(release_date STREQUAL "")
        string(APPEND ADDRESSBOOK_VERSION "~dev")
    else()
        string(APPEND ADDRESSBOOK_VERSION "+dev")
    endif()
    set(ADDRESSBOOK_RELEASE_DATE unreleased)
    if(ADDRESSBOOK_IN_GIT)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%h%n%cs
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
        if(NOT failed AND commit MATCHES "^([0-9a-f]+)\n([0-9-]+)$")
            # The man page is dated by the commit, which names the content.
            set(commit_version "${ADDRESSBOOK_VERSION}.g${CMAKE_MATCH_1}")
            set(commit_date ${CMAKE_MATCH_2})
        endif()
    endif()
endif()
# A source archive of a commit between releases, unpacked outside git, says which commit it
# is: the version and date that the commit built when the archive was made.
set(archive_version_file ${PROJECT_SOURCE_DIR}/ARCHIVE_VERSION)
if(NOT ADDRESSBOOK_IN_GIT AND EXISTS ${archive_version_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${archive_version_file})
    file(READ ${archive_version_file} archived)
    string(STRIP "${archived}" archived)
    # Only a version that this tree's own begins: a file left from another tree says nothing.
    string(FIND "${archived}" "${ADDRESSBOOK_VERSION}" at)
    if(at EQUAL 0 AND archived MATCHES "^([^ ]+) ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
        set(commit_version ${CMAKE_MATCH_1})
        set(commit_date ${CMAKE_MATCH_2})
    endif()
endif()
# A commit between releases is named and dated by itself; its packages by its day after a
# release, and not at all before the first.
if(DEFINED commit_version)
    set(ADDRESSBOOK_VERSION ${commit_version})
    set(ADDRESSBOOK_RELEASE_DATE ${commit_date})
    if(NOT release_date STREQUAL "")
        set(package_date ${commit_date})
    endif()
endif()
message(STATUS "addressbook ${ADDRESSBOOK_VERSION}")

string(CONCAT ADDRESSBOOK_CHANGELOG_ADVICE
    "CHANGELOG.md has no heading '## ${PROJECT_VERSION} - YYYY-MM-DD': "
    "release the version there before releasing or packaging it")
if(release_date STREQUAL "" AND ADDRESSBOOK_RELEASE)
    message(FATAL_ERROR ${ADDRESSBOOK_CHANGELOG_ADVICE})
endif()

# The time of the start of a day, in seconds since 1970-01-01 UTC: the days since then in the
# Gregorian calendar, years counted from March.
function(addressbook_epoch_of iso_date result)
    string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" date "${iso_date}")
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR seconds "${days} * 86400")
    set(${result} ${seconds} PARENT_SCOPE)
endfunction()
set(ADDRESSBOOK_SOURCE_DATE_EPOCH "")
set(ADDRESSBOOK_PACKAGE_DATE ${package_date})
if(NOT package_date STREQUAL "")
    addressbook_epoch_of(${package_date} ADDRESSBOOK_SOURCE_DATE_EPOCH)
endif()
# For the checks of CI and the scripts that name packages after it.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/VERSION CONTENT "${ADDRESSBOOK_VERSION}\n")
