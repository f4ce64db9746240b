#!/usr/bin/env bash
# Checks a listing of a package or an install against the files it must hold, and says which
# are missing:
#   tests/project/expected_files.sh LAYOUT PROGRAM < LISTING
# The listing names one file a line, relative to the package's root (its prefix, or its one
# folder); LAYOUT says which files those are:
#   system   the Debian package, the RPM and an install under a prefix: the program in bin/,
#            its man page, and the documents with the example book in share/doc/addressbook/
#   folder   the ZIP for Windows and the static archive: all in one folder, the man page
#            beside the program where PROGRAM is not addressbook.exe
# PROGRAM is the program's file name: addressbook, or addressbook.exe.
set -euo pipefail
if [[ $# -ne 2 || ! $1 =~ ^(system|folder)$ ]]; then
    echo "usage: $0 system|folder PROGRAM < LISTING" >&2
    exit 2
fi
layout=$1
program=$2
case $layout in
    system)
        expected=(bin/"$program" share/man/man1/addressbook.1.gz share/doc/addressbook/README.md
            share/doc/addressbook/LICENSE share/doc/addressbook/copyright
            share/doc/addressbook/changelog.gz share/doc/addressbook/examples/contacts.txt)
        ;;
    folder)
        expected=("$program" README.md LICENSE examples/contacts.txt)
        [[ $program == *.exe ]] || expected+=(addressbook.1)
        ;;
esac
listing=$(cat)
missing=0
for file in "${expected[@]}"; do
    if ! grep -qxF "$file" <<<"$listing"; then
        echo "missing: $file"
        missing=1
    fi
done
((missing == 0)) && echo "all ${#expected[@]} files of the $layout layout are there"
exit $missing
