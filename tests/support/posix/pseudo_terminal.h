#pragma once

// openpty and login_tty, from the header each system keeps them in: glibc's <pty.h> and
// <utmp.h>, <util.h> on macOS, NetBSD and OpenBSD, <libutil.h> on FreeBSD and DragonFly.
// They live in libutil, except on macOS.
#if defined(__APPLE__) || defined(__NetBSD__) || defined(__OpenBSD__)
#include <util.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <pty.h>
#include <utmp.h>
#endif
