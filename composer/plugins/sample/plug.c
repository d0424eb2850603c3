/* SPDX-License-Identifier: Apache-2.0 */
/* The sample plug-in of Korvel Composer: it inserts two words and the size
 * of the snippet being edited, as a text line of the stream.
 *
 * Build it as a shared object and put it into the plugins folder:
 *   cc -shared -fPIC -o plug.so plug.c */
#include <stdio.h>
#include <string.h>

static int understood;
static char text[200];

void initsimplugin(const char *version)
{
    /* This plug-in knows the interface of version 2. */
    understood = strncmp(version, "2.", 2) == 0;
}

void mainaction(double x, double y, double width, double height, const char **out)
{
    (void)x;
    (void)y;
    if (!understood)
        return; /* the text pointer stays NULL: nothing is inserted */
    /* The plug-in runs in the C locale: numbers have a "." decimal point. */
    snprintf(text, sizeof text, "Hello plugin! (%.2f by %.2f inches)\n", width, height);
    *out = text;
}
