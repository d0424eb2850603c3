/* SPDX-License-Identifier: Apache-2.0 */
#include "kordoc.h"
#include <stdio.h>

static void on_error(const char *message) { fprintf(stderr, "kordoc: %s\n", message); }

int main(void)
{
    int32_t errors = 0;
    /* Only the fourth callback is given; on_error prints a message it receives to standard error. */
    setcallbacks(NULL, NULL, NULL, on_error);
    initializesim(0, 0, 0, 0);
    pushsim("snippet(1,0,[0,0,6,1],[1,0,0,1,1.25,9],\"Hello from a C host\")");
    pushsim("apage([paper(0,0,8.5,11)],[1])");
    producepdf("hello.pdf");
    geterrorcount(&errors);
    terminatesim();
    /* The count is read before terminatesim; any error makes the exit status 1. */
    return errors == 0 ? 0 : 1;
}
