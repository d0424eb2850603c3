// SPDX-License-Identifier: Apache-2.0
/*
 * kordoc: the Korvel engine library. It turns sim page descriptions into
 * PDF 1.2 files.
 *
 * Contract
 * - The engine holds one sim document and one error count for the whole
 *   process. Every function works on that state; none returns a value:
 *   results come back through out-parameters and the four callbacks.
 * - Texts the host passes are owned by the host and only read during the
 *   call. Texts the engine passes to a callback belong to the engine and stay
 *   valid until the engine is called again; copy what you keep. The result
 *   of smoothenstring belongs to the calling thread: it stays valid until
 *   that thread calls the engine again, whatever other threads do.
 * - Failures of pushsim, loadsimfile, savesimfile and producepdf reach the
 *   host only through the error callback and the error count (geterrorcount).
 *   pushsim and producepdf count their failures even when no callbacks are
 *   registered; loadsimfile and savesimfile count them only with callbacks.
 *   A null pointer where a text or a result place is needed is such a failure.
 * - Callbacks run synchronously on the calling thread, inside the function
 *   that calls them. From inside a callback the host may call geterrorcount,
 *   smoothenstring and measuresnippet; every other call is refused: it does
 *   nothing, reports error 2107 through the error callback (unless it was
 *   made from the error callback itself) and counts it.
 * - Callbacks must not throw (a C++ host) or jump out (longjmp). Should a
 *   callback throw all the same, the engine catches the exception: the call
 *   that ran the callback ends there, and error 2199 is reported and counted
 *   (an exception from the error callback itself is only counted).
 * - Calls from several threads are serialised by a lock, so a careless host
 *   cannot corrupt the engine; files it creates take the process's umask
 *   without changing it, so other threads may create files meanwhile.
 * - Out of memory, a call ends with error 2105 and the engine stays usable.
 * - The engine looks for the error-message file VELMOR.ERR and the font
 *   definitions file fnt.def in three folders and uses the first that holds
 *   the file: the folder of the process's executable; the installed data
 *   folder, found from this library's own location (LIBDIR/../share/korvel
 *   in a standard install), so a moved install keeps working; and the data
 *   folder configured when the library was built. fnt.def is settled once,
 *   at the first call.
 */
#ifndef KORDOC_H
#define KORDOC_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define KORDOC_CALL __stdcall
#else
#define KORDOC_CALL
#endif

#if defined(_WIN32)
#define KORDOC_API __declspec(dllimport)
#elif defined(__GNUC__)
#define KORDOC_API __attribute__((visibility("default")))
#else
#define KORDOC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The page's paper rectangle in inches. */
typedef void(KORDOC_CALL *kordoc_page_callback)(double x1, double y1, double x2, double y2);
/* One snippet placed on the page: number, reuse flag, Rect, Matrix, stream. */
typedef void(KORDOC_CALL *kordoc_snippet_callback)(int32_t id, int32_t flag, double r1, double r2, double r3,
                                                   double r4, double m1, double m2, double m3, double m4, double m5,
                                                   double m6, const char *stream);
/* One fact in sim syntax. */
typedef void(KORDOC_CALL *kordoc_extra_callback)(const char *text);
/* One failure's message. */
typedef void(KORDOC_CALL *kordoc_error_callback)(const char *message);

/* Clears the document and the error count; the four numbers are not used. */
KORDOC_API void KORDOC_CALL initializesim(int32_t a, int32_t b, int32_t c, int32_t d);
/* Registers the callbacks, replacing earlier ones; four nulls register none. */
KORDOC_API void KORDOC_CALL setcallbacks(kordoc_page_callback page, kordoc_snippet_callback snippet,
                                         kordoc_extra_callback extra, kordoc_error_callback error);
/* Adds one fact written in sim syntax; a snippet whose number is present is ignored. */
KORDOC_API void KORDOC_CALL pushsim(const char *text);
/* Replaces the document by the facts of a sim file. */
KORDOC_API void KORDOC_CALL loadsimfile(const char *name);
/* Renumbers the document and writes it as a sim file. An existing file is
   replaced only once the new one is complete; the new one keeps its
   permission bits, and its owner and group where the process may set them. */
KORDOC_API void KORDOC_CALL savesimfile(const char *name);
/* Renumbers, generates the automatic pages and writes the PDF, replacing an
   existing file as savesimfile does. On failure no file of that name is
   created or changed: among others when the PDF would need more than
   8388607 objects, the most a PDF reader opens (error 2108), and then the
   document is left as it was before the automatic pages. */
KORDOC_API void KORDOC_CALL producepdf(const char *name);
/* Calls the page callback for every page and the snippet callback for every
   snippet it places. */
KORDOC_API void KORDOC_CALL stepthroughsim(void);
/* Calls the extra callback with the first info, catalog and defaults facts
   and every toc fact, as sim text. */
KORDOC_API void KORDOC_CALL stepthroughsimextras(void);
/* Stores the error count. */
KORDOC_API void KORDOC_CALL geterrorcount(int32_t *count);
/* Stores the PDF text-line conversion of line; the line itself when it
   cannot be converted. The result is the calling thread's own, valid until
   that thread calls the engine again. */
KORDOC_API void KORDOC_CALL smoothenstring(const char *line, const char **result);
/* Clears the document and the error count. */
KORDOC_API void KORDOC_CALL terminatesim(void);

/* Korvel's own addition, for a host that marks text that does not fit its
   box. Sets a snippet's stream (a file's name or the text, as a snippet
   fact holds it, with the files its include lines name) in the box x1, y1,
   x2, y2 (inches, as a snippet's Rect) as a PDF would, and stores in
   *linesPast the lines of text that fall past the box's bottom edge and
   are cut off there: 0 when all of it fits. Only text set by wrap
   statements counts: lines shown as written are not measured, and text
   under wrap(..., flow) goes on over new pages instead. Page numbers are
   set as page 1 of 1. The document is not touched. */
KORDOC_API void KORDOC_CALL measuresnippet(double x1, double y1, double x2, double y2, const char *stream,
                                           int32_t *linesPast);

#ifdef __cplusplus
}
#endif

#endif /* KORDOC_H */
