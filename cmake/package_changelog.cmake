# Writes a package's changelog from CHANGELOG.md, for cmake -P:
#   cmake -DSOURCE=CHANGELOG.md -DOUTPUT=changelog -DVERSION=1.0.0 -DDATE=2026-12-22
#         -DMAINTAINER="..." [-DFORMAT=rpm] -P this
# in Debian's format, or with FORMAT=rpm as the %changelog section that rpmbuild takes.
# Each released section ("## 1.0.0 - 2026-12-22") becomes one entry, newest first; a package
# is built only when the newest is VERSION, so that it never claims a version its changelog
# does not describe. The Unreleased section belongs to no release: it becomes the entry of a
# development version (1.0.0+dev...), dated DATE, and is left out of a release's. Both
# formats are plain text: the items of all groups ("### Added") become one list of items, and
# Markdown's code spans and links become their bare text. Lines keep their breaks (CHANGELOG.md is
# wrapped so that they stay within 80 columns). Each entry is dated at noon UTC, and a release
# on the same day as the one before it a minute after that one: Debian requires every entry
# to be newer than the one below it.

# The RFC 2822 date of the given minutes past noon UTC on an ISO date, with its weekday
# (Sakamoto's method).
function(rfc2822_date iso_date minutes result)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" matched "${iso_date}")
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET month_offsets ${index} offset)
    set(shifted_year ${year})
    if(month LESS 3)
        math(EXPR shifted_year "${year} - 1")
    endif()
    math(EXPR weekday "(${shifted_year} + ${shifted_year} / 4 - ${shifted_year} / 100
        + ${shifted_year} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    math(EXPR hour "12 + ${minutes} / 60")
    math(EXPR minute "${minutes} % 60")
    if(minute LESS 10)
        set(minute "0${minute}")
    endif()
    set(${result} "${weekday_name}, ${day} ${month_name} ${year} ${hour}:${minute}:00 +0000"
        PARENT_SCOPE)
endfunction()

file(STRINGS "${SOURCE}" lines)
set(entries 0)
set(entry "")
set(in_release FALSE)
set(newest "")

# Keeps the entry being gathered, if any, as entry_<n> with its ISO date as date_<n>; entry 0
# is the newest. (Entries are not kept in a list: their text may hold semicolons.)
macro(finish_entry)
    if(in_release)
        string(REGEX REPLACE "\n+$" "\n" entry_${entries} "${entry}")
        set(date_${entries} "${entry_date}")
        math(EXPR entries "${entries} + 1")
    endif()
    set(entry "")
    set(in_release FALSE)
endmacro()

# Begins the entry of a version released on an ISO date.
macro(start_entry version date)
    set(entry_version "${version}")
    set(entry_date "${date}")
    if(FORMAT STREQUAL "rpm")
        # "* Tue Dec 22 2026 The addressbook developers <...> - 1.0.0"
        rfc2822_date("${entry_date}" 0 stamp)
        string(REGEX REPLACE "^(...), (..) (...) (....) .*$" "\\1 \\3 \\2 \\4" day "${stamp}")
        # The package of each version is its release 1.
        set(entry "* ${day} ${MAINTAINER} - ${entry_version}-1\n")
    else()
        set(entry "addressbook (${entry_version}) unstable; urgency=medium\n\n")
    endif()
    set(in_release TRUE)
endmacro()

# Markdown's inline markup, reduced to its text.
function(plain_text text result)
    string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
    string(REPLACE "`" "" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
        finish_entry()
        if(line MATCHES "^## ([0-9][^ ]*) - ([0-9]+-[0-9]+-[0-9]+)$")
            if(newest STREQUAL "")
                set(newest "${CMAKE_MATCH_1}")
            endif()
            start_entry("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        elseif(line STREQUAL "## Unreleased")
            if(VERSION MATCHES "dev")
                set(newest "${VERSION}")
                start_entry("${VERSION}" "${DATE}")
            endif()
        else()
            message(FATAL_ERROR "CHANGELOG.md: '${line}' is neither '## Unreleased' nor "
                "'## VERSION - YYYY-MM-DD'")
        endif()
    elseif(in_release)
        plain_text("${line}" line)
        if(FORMAT STREQUAL "rpm")
            if(line MATCHES "^- (.*)")
                string(APPEND entry "- ${CMAKE_MATCH_1}\n")
            elseif(line MATCHES "^  (.*)")
                string(APPEND entry "  ${CMAKE_MATCH_1}\n")
            endif()
        elseif(line MATCHES "^- (.*)")
            string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^  (.*)")
            string(APPEND entry "    ${CMAKE_MATCH_1}\n")
        endif()
    endif()
endforeach()
finish_entry()

# A development version with nothing under Unreleased yet still opens its package's changelog,
# so that the changelog's newest version is the package's.
if(VERSION MATCHES "dev" AND NOT newest STREQUAL VERSION AND NOT "${DATE}" STREQUAL "")
    set(index ${entries})
    while(index GREATER 0)
        math(EXPR older "${index} - 1")
        set(entry_${index} "${entry_${older}}")
        set(date_${index} "${date_${older}}")
        set(index ${older})
    endwhile()
    start_entry("${VERSION}" "${DATE}")
    if(FORMAT STREQUAL "rpm")
        string(APPEND entry "- Development after ${newest}, not described yet.\n")
    else()
        string(APPEND entry "  * Development after ${newest}, not described yet.\n")
    endif()
    set(entry_0 "${entry}")
    set(date_0 "${entry_date}")
    math(EXPR entries "${entries} + 1")
    set(newest "${VERSION}")
endif()

# The package refuses a version that its changelog does not describe (cpack_checks.cmake);
# other builds go on with the releases there are.
if(NOT newest STREQUAL VERSION)
    message(STATUS "CHANGELOG.md's newest release is '${newest}', the project's version "
        "is '${VERSION}': describe the version in CHANGELOG.md before packaging it")
endif()

# Minutes past noon, from the oldest entry up.
math(EXPR last "${entries} - 1")
set(previous_date "")
foreach(newer RANGE ${last})
    math(EXPR index "${last} - ${newer}")
    if(date_${index} STREQUAL previous_date)
        math(EXPR minutes "${minutes} + 1")
    else()
        set(minutes 0)
    endif()
    set(previous_date "${date_${index}}")
    set(minutes_${index} ${minutes})
endforeach()

set(output "")
foreach(index RANGE ${last})
    if(FORMAT STREQUAL "rpm")
        string(APPEND output "${entry_${index}}\n")
    else()
        rfc2822_date("${date_${index}}" ${minutes_${index}} stamp)
        string(APPEND output "${entry_${index}}\n -- ${MAINTAINER}  ${stamp}\n\n")
    endif()
endforeach()
file(WRITE "${OUTPUT}" "${output}")
