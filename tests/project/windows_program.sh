#!/usr/bin/env bash
# Reads addressbook.exe as Windows will: it needs only the DLLs that come with Windows (it is
# linked statically), carries the version information and the manifest that Windows shows,
# names this build's version, and carries no link time, so that a commit builds to the same
# bytes. Skips (status 77) where MinGW-w64's objdump or binutils' strings is missing.
#   tests/project/windows_program.sh PROGRAM VERSION
set -euo pipefail
exe=${1:?usage: $0 PROGRAM VERSION}
version=${2:?usage: $0 PROGRAM VERSION}
for tool in x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 strings:binutils; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "skipped: ${tool%%:*} is not installed (Debian: ${tool#*:})"; exit 77; }
done
fail() {
    echo "$*"
    exit 1
}
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$headers")
echo "$dlls"
if grep -viE '^(kernel32|msvcrt|advapi32|user32|ws2_32|bcrypt|ucrtbase|api-ms-win-.*)\.dll$' <<<"$dlls"; then
    fail "$exe needs a DLL that Windows does not have"
fi
grep -q 'Resource Directory \[.rsrc\]' <<<"$headers" || fail "$exe has no resources"
texts=$(strings -el "$exe")
for field in FileVersion ProductVersion FileDescription ProductName LegalCopyright OriginalFilename; do
    grep -qx "$field" <<<"$texts" || fail "the version resource lacks $field"
done
grep -qxF "$version" <<<"$texts" || fail "the version resource does not say $version"
manifest=$(strings "$exe")
for part in 'level="asInvoker"' 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
    grep -qF "$part" <<<"$manifest" || fail "the manifest lacks $part"
done
grep -q $'^Time/Date\t\tThu Jan  1 00:00:00 1970$' <<<"$headers" || fail "$exe carries its link time"
echo "$exe needs only Windows' DLLs, carries version $version and its manifest, and no link time"
