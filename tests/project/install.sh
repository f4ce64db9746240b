#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks what is there, runs the installed program on
# a transcript case, and uninstalls it again, which must leave the prefix as empty as it was:
#   tests/project/install.sh BUILD_DIR TRANSCRIPT_CASE
# TRANSCRIPT_EMULATOR, when set, runs a program built for another system, as for the transcripts.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR TRANSCRIPT_CASE}
case_dir=${2:?usage: $0 BUILD_DIR TRANSCRIPT_CASE}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) | bash "$here/expected_files.sh" system addressbook
bash "$here/../program/transcripts/run.sh" "$prefix/bin/addressbook" "$case_dir"
bash "$here/readme_links.sh" "$prefix/share/doc/addressbook/README.md"
cmake -DPREFIX="$prefix" -P "$build/uninstall.cmake" >/dev/null
# Files and the folders the install made are gone; the prefix itself was there before.
left=$(find "$prefix" -mindepth 1)
[[ -z $left ]] || { echo "left after the uninstall: $left"; exit 1; }
echo "installed, ran and uninstalled without a trace"
