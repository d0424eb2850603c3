/* SPDX-License-Identifier: Apache-2.0 */
/*
 * push_bench [--rounds R] [N ...]
 *
 * A host driving the library through its C interface, as the composer does
 * to save or produce a publication: initializesim, then for every page its
 * eight snippets and the page itself through pushsim, then savesimfile or
 * producepdf. For each N (default 10000 20000 40000 80000 snippets, so N/8
 * pages) it times, R rounds each (default 5), the pushes alone, the pushes
 * followed by savesimfile, and the pushes followed by producepdf, and prints
 * the medians. The files go to the current folder and are removed.
 */
#define _POSIX_C_SOURCE 200809L
#include "kordoc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { perPage = 8, maxRounds = 99, maxSizes = 16 };

static int failures;

static void KORDOC_CALL onError(const char *message)
{
    fprintf(stderr, "push_bench: %s\n", message);
    ++failures;
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The facts of N snippets on N/8 pages, each snippet with a short text of
 * its own, the way the composer writes them: a page's snippets, then the
 * page. */
static void pushAll(long n)
{
    char fact[256], ids[perPage * 12 + 4];
    initializesim(0, 0, 0, 0);
    for (long first = 1; first <= n; first += perPage) {
        size_t used = 0;
        for (long id = first; id < first + perPage && id <= n; ++id) {
            const double x = (double)((id - first) % 4) * 2, y = (double)((id - first) / 4) * 5;
            snprintf(fact, sizeof fact,
                     "snippet(%ld,0,[0.00,0.00,2.00,1.00],[1.00,0.00,0.00,1.00,%0.2f,%0.2f],\"Snippet %ld of the "
                     "publication\")",
                     id, x + 0.25, y + 0.5, id);
            pushsim(fact);
            used += (size_t)snprintf(ids + used, sizeof ids - used, "%s%ld", id == first ? "" : ",", id);
        }
        snprintf(fact, sizeof fact, "apage([paper(0.00,0.00,8.50,11.00)],[%s])", ids);
        pushsim(fact);
    }
}

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double median(double *v, int n)
{
    qsort(v, (size_t)n, sizeof *v, compare);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    int rounds = 5;
    long sizes[maxSizes];
    int nSizes = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = atoi(argv[++i]);
            if (rounds < 1 || rounds > maxRounds) {
                fprintf(stderr, "push_bench: --rounds takes 1 to %d\n", maxRounds);
                return 2;
            }
        } else if (nSizes < maxSizes && atol(argv[i]) > 0) {
            sizes[nSizes++] = atol(argv[i]);
        } else {
            fprintf(stderr, "usage: %s [--rounds R] [N ...]\n", argv[0]);
            return 2;
        }
    }
    if (nSizes == 0) {
        const long defaults[] = {10000, 20000, 40000, 80000};
        for (; nSizes < 4; ++nSizes)
            sizes[nSizes] = defaults[nSizes];
    }
    setcallbacks(NULL, NULL, NULL, onError);

    printf("| snippets | pages | pushes s | us per push | pushes + save s | pushes + produce s | PDF MB |\n");
    printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    double firstPerPush = 0;
    for (int s = 0; s < nSizes; ++s) {
        const long n = sizes[s];
        double push[maxRounds], save[maxRounds], produce[maxRounds];
        long pdfBytes = 0;
        for (int r = 0; r < rounds; ++r) {
            double t0 = now();
            pushAll(n);
            push[r] = now() - t0;

            t0 = now();
            pushAll(n);
            savesimfile("push_bench.sim");
            save[r] = now() - t0;

            t0 = now();
            pushAll(n);
            producepdf("push_bench.pdf");
            produce[r] = now() - t0;

            FILE *pdf = fopen("push_bench.pdf", "rb");
            if (pdf && fseek(pdf, 0, SEEK_END) == 0)
                pdfBytes = ftell(pdf);
            if (pdf)
                fclose(pdf);
            unlink("push_bench.sim");
            unlink("push_bench.pdf");
        }
        const long pages = (n + perPage - 1) / perPage;
        const double p = median(push, rounds);
        const double perPush = p / (double)(n + pages) * 1e6;
        if (s == 0)
            firstPerPush = perPush;
        printf("| %ld | %ld | %.3f | %.2f | %.3f | %.3f | %.1f |\n", n, pages, p, perPush, median(save, rounds),
               median(produce, rounds), (double)pdfBytes / 1e6);
        fflush(stdout);
        if (s == nSizes - 1 && s > 0)
            printf("\ntime per push at %ld snippets / at %ld: %.2f (near 1 means linear)\n", n, sizes[0],
                   perPush / firstPerPush);
    }
    initializesim(0, 0, 0, 0);
    if (failures) {
        fprintf(stderr, "push_bench: %d failures reported\n", failures);
        return 1;
    }
    return 0;
}
