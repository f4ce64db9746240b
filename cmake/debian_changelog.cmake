# Writes the Debian changelog of the package from CHANGELOG.md, for cmake -P:
#   cmake -DSOURCE=CHANGELOG.md -DOUTPUT=changelog -DVERSION=1.0.0 -DMAINTAINER="..." -P this
# Each released section ("## [1.0.0] - 2026-12-22") becomes one entry, newest first; the
# newest must be VERSION, so the package never claims a version its changelog does not
# describe. The Unreleased section is left out: it belongs to no version yet. Group headings
# ("### Added") become lines of their own, items become "*" items; lines are kept as they are
# (CHANGELOG.md is wrapped so that they stay within 80 columns).

# The RFC 2822 date of noon UTC on an ISO date, with its weekday (Sakamoto's method).
function(rfc2822_date iso_date result)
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
    set(${result} "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS "${SOURCE}" lines)
set(output "")
set(entry "")
set(in_release FALSE)
set(newest "")

# Closes the entry being written, if any, with its trailer line.
macro(finish_entry)
    if(in_release)
        string(REGEX REPLACE "\n+$" "\n" entry "${entry}")
        string(APPEND output "${entry}\n -- ${MAINTAINER}  ${entry_date}\n\n")
    endif()
    set(entry "")
    set(in_release FALSE)
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[([^]]+)\\]( - ([0-9-]+))?")
        finish_entry()
        if(NOT CMAKE_MATCH_1 STREQUAL "Unreleased")
            if(newest STREQUAL "")
                set(newest "${CMAKE_MATCH_1}")
            endif()
            rfc2822_date("${CMAKE_MATCH_3}" entry_date)
            set(entry "addressbook (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
            set(in_release TRUE)
        endif()
    elseif(in_release)
        if(line MATCHES "^### (.*)")
            string(APPEND entry "  ${CMAKE_MATCH_1}:\n")
        elseif(line MATCHES "^- (.*)")
            string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^  (.*)")
            string(APPEND entry "    ${CMAKE_MATCH_1}\n")
        elseif(line STREQUAL "" AND NOT entry MATCHES "(\n\n|:\n)$")
            string(APPEND entry "\n")
        endif()
    endif()
endforeach()
finish_entry()

if(NOT newest STREQUAL VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest release is '${newest}', the project's version "
        "is '${VERSION}': describe the version in CHANGELOG.md before packaging it")
endif()
file(WRITE "${OUTPUT}" "${output}")
