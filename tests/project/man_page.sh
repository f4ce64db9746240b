#!/usr/bin/env bash
# Lints the man page that a build configured: it names the build's version, and neither groff
# nor mandoc finds anything to warn of. Skips (status 77) where either is missing.
#   tests/project/man_page.sh MAN_PAGE VERSION
set -euo pipefail
page=${1:?usage: $0 MAN_PAGE VERSION}
version=${2:?usage: $0 MAN_PAGE VERSION}
for tool in groff mandoc; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (Debian: groff-base, mandoc)"
        exit 77
    fi
done
grep -qF "\"addressbook $version\"" "$page" || { echo "$page does not name version $version"; exit 1; }
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[[ -z $warnings ]] || { echo "groff: $warnings"; exit 1; }
# A tree outside git that holds more than its release has no date to give its page, which
# says "unreleased" instead: mandoc's warning about that date is expected there.
lint=$(mandoc -Tlint -Wwarning "$page" 2>&1 | grep -v 'cannot parse date, using it verbatim: TH unreleased$' || true)
[[ -z $lint ]] || { echo "mandoc: $lint"; exit 1; }
echo "$page names $version and lints clean"
