/* SPDX-License-Identifier: Apache-2.0 */
/* A host that makes the engine report one error and prints the message,
   which shows the VELMOR.ERR the engine found. */
#include <kordoc.h>
#include <stdio.h>

static void on_error(const char *message) { fputs(message, stdout); }

int main(void)
{
    setcallbacks(NULL, NULL, NULL, on_error);
    pushsim("bogus");
    return 0;
}
