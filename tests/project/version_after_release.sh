#!/usr/bin/env bash
# A build folder configured at a release commit names the release, and after one more commit
# and a build it names the development version of that commit: the version follows HEAD
# whatever it was configured at. Made in a scratch repository of this work tree's files, whose
# release is this tree with a version of its own. Skips (status 77) outside git or without git and Ninja.
#   tests/project/version_after_release.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR}
for tool in git ninja; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
if ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    echo "skipped: $source_dir is not a git checkout"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tracked files as they are in the work tree, in a repository of their own.
clone=$scratch/clone
mkdir "$clone"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && tar --null -T - -cf -) | tar -x -C "$clone"
git -C "$clone" init -q
git -C "$clone" config user.name "Release test"
git -C "$clone" config user.email "release-test@localhost"
git -C "$clone" add -A
# The release: a version of its own, with this tree's Unreleased entries as its changes.
sed -i 's/^    VERSION [0-9.]*$/    VERSION 9.9.9/' "$clone/CMakeLists.txt"
sed -i 's/^## Unreleased$/## 9.9.9 - 2027-01-01/' "$clone/CHANGELOG.md"
git -C "$clone" commit -q -am "Release 9.9.9"
build=$clone/build
cmake -S "$clone" -B "$build" -G Ninja -DADDRESSBOOK_BUILD_TESTS=OFF >/dev/null
released=$(cat "$build/VERSION")
[[ $released == 9.9.9 ]] || { echo "the release commit builds version $released, not 9.9.9"; exit 1; }
git -C "$clone" commit -q --allow-empty -m "After the release"
cmake --build "$build" --target addressbook_model >/dev/null
after=$(cat "$build/VERSION")
expected=9.9.9+dev.g$(git -C "$clone" rev-parse --short HEAD)
[[ $after == "$expected" ]] || { echo "after one more commit the build says $after, not $expected"; exit 1; }
echo "a build folder configured at the release follows HEAD: $released, then $after"
