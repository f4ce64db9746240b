#!/bin/sh
# Runs a Windows program under Debian's Wine, as the Windows port's tests and CI do, with the
# process's address layout fixed. With it randomised, Wine now and then finds the page it
# keeps for Windows' shared user data already taken and ends with status 1 before the program
# starts ("failed to map the shared user data"): about one start in two thousand on a busy
# machine, which fails a test by chance. Where the layout cannot be fixed (a container may
# refuse the personality call), Wine runs as it is.
if setarch -R true 2>/dev/null; then
    exec setarch -R /usr/lib/wine/wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
