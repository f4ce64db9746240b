#!/usr/bin/env bash
# Makes the package of one generator in a build folder with cpack, checks the one made (it
# holds the files of its layout, and says what it needs of the system), or lints it: lintian
# finds no error, warning or pedantic tag in a Debian package, rpmlint no error or warning in
# an RPM but for those cmake/rpmlint.toml explains. Skips (status 77) where the tools that
# make, read or lint the package are missing.
#   tests/project/package.sh make|check|lint GENERATOR BUILD_DIR PROGRAM
# GENERATOR is DEB, RPM, ZIP or TGZ (lint: DEB or RPM); PROGRAM the program's file name.
set -euo pipefail
usage="usage: $0 make|check|lint GENERATOR BUILD_DIR PROGRAM"
step=${1:?$usage}
generator=${2:?$usage}
build=$(cd "${3:?$usage}" && pwd)
program=${4:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
version=$(cat "$build/VERSION")
need() {
    command -v "$1" >/dev/null || { echo "skipped: $1 is not installed (Debian: $2)"; exit 77; }
}
case $generator in
    DEB) need dpkg-deb dpkg && need dpkg-shlibdeps dpkg-dev && need file file ;;
    RPM) need rpmbuild rpm && need rpm rpm ;;
esac
if [[ $step == make ]]; then
    cd "$build" && exec cpack -G "$generator"
fi
if [[ $step == lint ]]; then
    case $generator in
        DEB)
            need lintian lintian
            deb=$(ls "$build"/addressbook_"$version"_*.deb)
            findings=$(lintian --display-info --pedantic "$deb" 2>&1 || true)
            echo "$findings"
            if grep -E '^(E|W|P):' <<<"$findings"; then
                echo "lintian reports errors, warnings or pedantic tags on $deb"
                exit 1
            fi
            ;;
        RPM)
            need rpmlint rpmlint
            rpm=$(ls "$build"/addressbook-"$version"-1.*.rpm)
            findings=$(rpmlint -c "$here/../../cmake/rpmlint.toml" "$rpm" 2>&1 || true)
            echo "$findings"
            if grep -E ': (E|W): ' <<<"$findings"; then
                echo "rpmlint reports errors or warnings on $rpm"
                exit 1
            fi
            grep -q ' 0 errors, 0 warnings' <<<"$findings" || { echo "rpmlint did not check $rpm"; exit 1; }
            ;;
        *)
            echo "no linter for $generator" >&2
            exit 2
            ;;
    esac
    echo "the $generator package of $version lints clean"
    exit 0
fi
expect() { bash "$here/expected_files.sh" "$@"; }
case $generator in
    DEB)
        deb=$(ls "$build"/addressbook_"$version"_*.deb)
        dpkg-deb --info "$deb"
        dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' |
            expect system "$program"
        depends=$(dpkg-deb --field "$deb" Depends)
        [[ $depends == *libc6* ]] || { echo "$deb depends on: $depends"; exit 1; }
        ;;
    RPM)
        rpm=$(ls "$build"/addressbook-"$version"-1.*.rpm)
        rpm -qpi "$rpm"
        rpm -qpl "$rpm" | sed 's|^/usr/||' | expect system "$program"
        grep -qx /usr/share/doc/addressbook/copyright <<<"$(rpm -qpL "$rpm")" ||
            { echo "$rpm has no licence"; exit 1; }
        grep -q '^libc\.so\.6' <<<"$(rpm -qpR "$rpm")" || { echo "$rpm requires no C library"; exit 1; }
        # Captured before it is searched: grep would stop reading at its first match.
        grep -q "^\* .* - $version-1\$" <<<"$(rpm -qp --changelog "$rpm")" ||
            { echo "the changelog of $rpm lacks $version"; exit 1; }
        ;;
    ZIP | TGZ)
        shopt -s nullglob
        archives=("$build"/addressbook-"$version"-*.zip "$build"/addressbook-"$version"-*.tar.gz)
        ((${#archives[@]} == 1)) || { echo "not one archive of $version in $build: ${archives[*]}"; exit 1; }
        archive=${archives[0]}
        unpacked=$(mktemp -d)
        trap 'rm -rf "$unpacked"' EXIT
        (cd "$unpacked" && cmake -E tar xf "$archive")
        (cd "$unpacked"/*/ && find . -type f | sed 's|^\./||' | sort) | expect folder "$program"
        bash "$here/readme_links.sh" "$(echo "$unpacked"/*/README.md)"
        ;;
    *)
        echo "no generator $generator" >&2
        exit 2
        ;;
esac
echo "the $generator package of $version holds what it must"
