/* SPDX-License-Identifier: Apache-2.0 */
/* See interpose.h. */
#define _GNU_SOURCE
#include "interpose.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef KORDOC_REFUSE_FROM_START
/* In the KORDOC_REFUSE_FROM_START build, refusing unnamed files is on from the process's first
   open(), before any test code could set it. */
volatile int kordoc_refuse_unnamed_files = 1;
#else
volatile int kordoc_refuse_unnamed_files = 0;
#endif

/* Link refusal starts off in every build. In the KORDOC_REFUSE_FROM_START build, the constructor
   below sets it from the environment. */
volatile int kordoc_refuse_links = 0;

#ifdef KORDOC_REFUSE_FROM_START
/* Runs before main. Only the exact value "1" turns refusal on; an unset variable or any other
   value leaves it at 0. */
__attribute__((constructor)) static void refuse_links_when_asked(void)
{
    const char *asked = getenv("KORDOC_REFUSE_LINKS");
    kordoc_refuse_links = asked && strcmp(asked, "1") == 0;
}
#endif

/* Read and incremented only with atomic builtins, so calls from several threads are all counted. */
static unsigned long umask_calls;

unsigned long kordoc_umask_calls(void) { return __atomic_load_n(&umask_calls, __ATOMIC_SEQ_CST); }

typedef int (*open_function)(const char *, int, ...);
typedef mode_t (*umask_function)(mode_t);

/* The next definition of a function: the C library's. */
static void *next_definition(const char *name) { return dlsym(RTLD_NEXT, name); }

static int pass_open(const char *path, int flags, mode_t mode)
{
    /* O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared; a plain O_DIRECTORY
       open is not refused. */
    if (kordoc_refuse_unnamed_files && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    open_function next;
    void *symbol = next_definition("open");
    /* ISO C has no conversion from the void pointer dlsym returns to a function pointer, so the
       address is copied bytewise. */
    memcpy(&next, &symbol, sizeof next);
    return next(path, flags, mode);
}

static mode_t mode_argument(int flags, va_list args)
{
    /* The mode is read only when O_CREAT or O_TMPFILE is set, since only then does the caller pass
       a third argument to va_arg. */
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_argument(flags, args);
    va_end(args);
    return pass_open(path, flags, mode);
}

/* On 64-bit systems the two are one function. */
int open64(const char *path, int flags, ...) __attribute__((alias("open")));

mode_t umask(mode_t mask)
{
    /* Counts every call before passing it on, and returns the previous mask from the library's
       umask unchanged. */
    __atomic_add_fetch(&umask_calls, 1, __ATOMIC_SEQ_CST);
    umask_function next;
    void *symbol = next_definition("umask");
    memcpy(&next, &symbol, sizeof next);
    return next(mask);
}

typedef int (*link_function)(const char *, const char *);
typedef int (*linkat_function)(int, const char *, int, const char *, int);
typedef int (*renameat2_function)(int, const char *, int, const char *, unsigned);

int link(const char *from, const char *to)
{
    if (kordoc_refuse_links) {
        errno = EPERM;
        return -1;
    }
    link_function next;
    void *symbol = next_definition("link");
    memcpy(&next, &symbol, sizeof next);
    return next(from, to);
}

int linkat(int from_folder, const char *from, int to_folder, const char *to, int flags)
{
    if (kordoc_refuse_links) {
        errno = EPERM;
        return -1;
    }
    linkat_function next;
    void *symbol = next_definition("linkat");
    memcpy(&next, &symbol, sizeof next);
    return next(from_folder, from, to_folder, to, flags);
}

int renameat2(int from_folder, const char *from, int to_folder, const char *to, unsigned flags)
{
    /* Only renameat2 calls with non-zero flags are refused; with flags 0 it behaves like a plain
       rename and still passes through. */
    if (kordoc_refuse_links && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    renameat2_function next;
    void *symbol = next_definition("renameat2");
    memcpy(&next, &symbol, sizeof next);
    return next(from_folder, from, to_folder, to, flags);
}
