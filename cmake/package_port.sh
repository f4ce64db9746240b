#!/usr/bin/env bash
# Makes the Debian package of a Linux port from its build folder, after its workflow:
#   cmake/package_port.sh PORT        (i386, arm64 or s390x)
# Its Depends are read off its own binary by dpkg-shlibdeps, from the C and C++ runtimes of
# the port's architecture. Installed through Debian's multiarch (as i386's are for its tests),
# dpkg-shlibdeps finds them itself. Otherwise the same Debian packages are fetched and
# unpacked into the build folder, with a dpkg database of their own that names each file
# where it was unpacked, so that nothing is installed on the build machine: a foreign C
# library can be installed only at exactly the host's version, which the archive does not
# always have for every architecture. That needs the architecture in apt's lists:
#   sudo dpkg --add-architecture PORT && sudo apt-get update
set -euo pipefail
port=${1:?usage: cmake/package_port.sh PORT}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/$port
case $port in
    i386) triplet=i386-linux-gnu ;;
    arm64) triplet=aarch64-linux-gnu ;;
    s390x) triplet=s390x-linux-gnu ;;
    *) echo "no Linux port $port" >&2; exit 2 ;;
esac
[[ -f $build/CPackConfig.cmake ]] || { echo "build $port first: cmake --workflow --preset $port" >&2; exit 1; }
rm -f "$build"/addressbook_*.deb
if grep -q 'install ok installed' <<<"$(dpkg-query -W -f='${Status}' "libstdc++6:$port" 2>/dev/null)"; then
    (cd "$build" && cpack -G DEB)
    exit
fi

runtimes=$build/runtimes
unpacked=$runtimes/root
database=$unpacked/var/lib/dpkg
rm -rf "$runtimes"
mkdir -p "$runtimes/debs" "$database/info" "$database/updates"
(cd "$runtimes/debs" && apt-get download -q "libc6:$port" "libgcc-s1:$port" "libstdc++6:$port")
: >"$database/status"
: >"$database/available"
printf '%s\n' "$port" >"$database/arch"
# The database's info files are named package:architecture.
echo 1 >"$database/info/format"
for deb in "$runtimes"/debs/*.deb; do
    package=$(dpkg-deb --field "$deb" Package)
    dpkg-deb --extract "$deb" "$unpacked"
    control=$(mktemp -d)
    dpkg-deb --control "$deb" "$control"
    for part in shlibs symbols; do
        if [[ -f $control/$part ]]; then
            cp "$control/$part" "$database/info/$package:$port.$part"
        fi
    done
    rm -rf "$control"
    dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed -e 's|^\./||' -e 's|/$||' |
        sed -e "s|^|$unpacked/|" -e "s|/\$||" >"$database/info/$package:$port.list"
    {
        dpkg-deb --field "$deb" Package Version Architecture Multi-Arch
        echo "Status: install ok installed"
        echo "Description: unpacked for dpkg-shlibdeps"
        echo
    } >>"$database/status"
done
(cd "$build" && DPKG_ADMINDIR=$database cpack -G DEB \
    -D "CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS=$unpacked/lib/$triplet;$unpacked/usr/lib/$triplet")
