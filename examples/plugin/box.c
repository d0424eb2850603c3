/* SPDX-License-Identifier: Apache-2.0 */
/* box.c: cc -shared -fPIC -o box.so box.c */
#include <stdio.h>

void initsimplugin(const char *version)
{
    (void)version; /* "2.0" */
}

void mainaction(double x, double y, double width, double height, const char **text)
{
    static char line[100];
    snprintf(line, sizeof line, "%.2f by %.2f inches at %.2f, %.2f\n", width, height, x, y);
    *text = line;
}
