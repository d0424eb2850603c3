// SPDX-License-Identifier: Apache-2.0
/* Seams into the C library for the tests of file creation, linked into a
 * test program (or preloaded into korgen) in place of the library's own
 * open(), link(), linkat(), renameat2() and umask(), which they pass every
 * call on to. */
#ifndef KORDOC_TEST_INTERPOSE_H
#define KORDOC_TEST_INTERPOSE_H

#ifdef __cplusplus
extern "C" {
#endif

/* While non-zero, open() refuses unnamed files (O_TMPFILE) with EOPNOTSUPP,
   as file systems without them do. Preloaded, it starts as 1. */
extern volatile int kordoc_refuse_unnamed_files;

/* While non-zero, link() and linkat() fail with EPERM and renameat2() with
   EINVAL, as file systems without hard links (FAT through FUSE) do.
   Preloaded, it starts as 1 when KORDOC_REFUSE_LINKS=1 is in the
   environment. */
extern volatile int kordoc_refuse_links;

/* The calls of umask() the process has made. */
unsigned long kordoc_umask_calls(void);

#ifdef __cplusplus
}
#endif

#endif
