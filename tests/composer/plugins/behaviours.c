/* SPDX-License-Identifier: Apache-2.0 */
/* Plug-ins that misbehave on purpose, one way each, for the composer's
 * tests. Built once per behaviour with BEHAVIOUR set to one of the values
 * below. The counting plug-in appends what happens to it to the file named
 * by KORVEL_TEST_COUNT_FILE; the plug-ins that leave processes behind
 * append their process numbers there. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define GOOD 1        /* echoes its version and the four values */
#define ONLY_MAIN 2   /* exports mainaction only */
#define NULL_TEXT 3   /* leaves the text pointer null */
#define LINES 4       /* returns text with line breaks */
#define CRASH 5       /* dies of SIGSEGV in mainaction */
#define HANG 6        /* never returns from mainaction */
#define COUNTING 7    /* records its loads, calls and unloads */
#define NOISY 8       /* writes to its standard output */
#define EXITS 9       /* ends the process inside mainaction */
#define LOAD_CRASH 10 /* dies while its library loads */
#define HUGE_TEXT 11  /* returns more text than the composer takes */
#define HIGH_BYTES 12 /* returns Windows-1252 bytes above 127 */
#define SLOW 13       /* returns after 9.8 seconds */
#define FORKS 14      /* leaves a child running and returns */
#define ORPHAN 15     /* leaves an orphan in a session of its own and returns */
#define SESSION 16    /* leaves a child in a session of its own, never returns */
#define FORK_CRASH 17 /* leaves a child running and crashes */
#define KILLS_HELPER 18 /* leaves a child in a session of its own, kills its parent and returns */
#define STOPS_HELPER 19 /* leaves a child in a session of its own, stops its parent and returns */

static __attribute__((unused)) char version[64];
static __attribute__((unused)) char text[256];

static void record(const char *what)
{
    const char *name = getenv("KORVEL_TEST_COUNT_FILE");
    FILE *file = name ? fopen(name, "a") : NULL;
    if (file) {
        fprintf(file, "%s\n", what);
        fclose(file);
    }
}

/* Leaves a process behind that records its number and then waits for ever,
 * deaf to every signal it may ignore. With `session`, it calls setsid;
 * with `orphan`, it is a grandchild whose parent has already exited.
 * Returns once the number is recorded. */
static __attribute__((unused)) void leave_process(int session, int orphan)
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        if (session)
            setsid();
        if (orphan && fork() != 0)
            _exit(0);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        signal(SIGINT, SIG_IGN);
        /* Its number as the system sees it: the helper may run the call
         * in a PID namespace of its own, where getpid() numbers differ;
         * /proc is the system's. */
        char number[32] = "";
        const ssize_t size = readlink("/proc/self", number, sizeof number - 1);
        if (size > 0)
            number[size] = '\0';
        else
            snprintf(number, sizeof number, "%d", (int)getpid());
        record(number);
        (void)!write(ready[1], "", 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    if (orphan)
        waitpid(child, NULL, 0);
}

#if BEHAVIOUR == COUNTING
__attribute__((constructor)) static void loaded(void) { record("load"); }
__attribute__((destructor)) static void unloaded(void) { record("unload"); }
#endif

#if BEHAVIOUR == LOAD_CRASH
__attribute__((constructor)) static void loaded(void) { raise(SIGSEGV); }
#endif

#if BEHAVIOUR != ONLY_MAIN
void initsimplugin(const char *v)
{
    snprintf(version, sizeof version, "%s", v);
}
#endif

void mainaction(double x, double y, double width, double height, const char **out)
{
    (void)record;
    (void)out;
#if BEHAVIOUR == GOOD
    snprintf(text, sizeof text, "good %s %.17g %.17g %.17g %.17g", version, x, y, width, height);
    *out = text;
#elif BEHAVIOUR == ONLY_MAIN
    (void)x, (void)y, (void)width, (void)height;
    record("called");
    *out = "only main";
#elif BEHAVIOUR == NULL_TEXT
    (void)x, (void)y, (void)width, (void)height;
#elif BEHAVIOUR == LINES
    (void)x, (void)y, (void)width, (void)height;
    *out = "first\nsecond\r\nthird\n";
#elif BEHAVIOUR == CRASH
    (void)x, (void)y, (void)width, (void)height;
    *out = text;
    *(volatile int *)0 = 1;
    raise(SIGSEGV);
#elif BEHAVIOUR == HANG
    (void)x, (void)y, (void)width, (void)height;
    for (;;)
        pause();
#elif BEHAVIOUR == COUNTING
    (void)x, (void)y, (void)width, (void)height;
    record("call");
    *out = "counted";
#elif BEHAVIOUR == NOISY
    (void)x, (void)y, (void)width, (void)height;
    printf("text 3\nabc");
    fflush(stdout);
    *out = "quiet";
#elif BEHAVIOUR == EXITS
    (void)x, (void)y, (void)width, (void)height;
    exit(0);
#elif BEHAVIOUR == LOAD_CRASH
    (void)x, (void)y, (void)width, (void)height;
#elif BEHAVIOUR == HUGE_TEXT
    (void)x, (void)y, (void)width, (void)height;
    static char huge[2 * 1024 * 1024];
    memset(huge, 'a', sizeof huge - 1);
    *out = huge;
#elif BEHAVIOUR == HIGH_BYTES
    (void)x, (void)y, (void)width, (void)height;
    *out = "caf\xe9 \x80 5";
#elif BEHAVIOUR == SLOW
    (void)x, (void)y, (void)width, (void)height;
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += 9;
    until.tv_nsec += 800000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) != 0) {
    }
    *out = "slow";
#elif BEHAVIOUR == FORKS
    (void)x, (void)y, (void)width, (void)height;
    leave_process(0, 0);
    *out = "forked";
#elif BEHAVIOUR == ORPHAN
    (void)x, (void)y, (void)width, (void)height;
    leave_process(1, 1);
    *out = "double-forked";
#elif BEHAVIOUR == SESSION
    (void)x, (void)y, (void)width, (void)height;
    leave_process(1, 0);
    for (;;)
        pause();
#elif BEHAVIOUR == FORK_CRASH
    (void)x, (void)y, (void)width, (void)height;
    leave_process(0, 0);
    raise(SIGSEGV);
#elif BEHAVIOUR == KILLS_HELPER
    (void)x, (void)y, (void)width, (void)height;
    leave_process(1, 0);
    kill(getppid(), SIGKILL);
    *out = "after the kill";
#elif BEHAVIOUR == STOPS_HELPER
    (void)x, (void)y, (void)width, (void)height;
    leave_process(1, 0);
    kill(getppid(), SIGSTOP);
    *out = "after the stop";
#endif
}
