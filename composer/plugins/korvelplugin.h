// SPDX-License-Identifier: Apache-2.0
/* What a Korvel Composer plug-in exports: two C functions, found by name.
 *
 *   initsimplugin(version)  is called first, with the composer's plug-in
 *                           interface version, "2.0".
 *   mainaction(x, y, width, height, &text)
 *                           gets the position and size, in inches, of the
 *                           snippet being edited, and a text pointer set to
 *                           NULL. The plug-in points it at a zero-terminated
 *                           text (8-bit, read as Windows-1252) to insert into
 *                           the stream, or leaves it NULL to insert nothing.
 *
 * The text belongs to the plug-in and only has to stay valid until
 * mainaction returns: the composer copies it at once. Each call runs in a
 * helper process that loads the library, makes the two calls and exits, so
 * nothing is kept between calls, and a plug-in that crashes or takes longer
 * than the time limit (10 seconds) only ends that helper. Processes the
 * plug-in starts end with the call. */
#ifndef KORVEL_PLUGIN_H
#define KORVEL_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void korvel_initsimplugin(const char *version);
typedef void korvel_mainaction(double x, double y, double width, double height, const char **text);

#ifdef __cplusplus
}
#endif

#endif
