/*
 * Stands in for a terminal driver without transferring anything: both entry points pass their
 * arguments to one helper, which writes them to the file named by TAPBILL_DRIVER_LOG and returns
 * the number in TAPBILL_DRIVER_ANSWER, or 0 when that is unset.
 */
#include <stdio.h>
#include <stdlib.h>

static int answer(const char *which, const char *local, const char *remote, int port, int baud, int reserved)
{
    const char *log = getenv("TAPBILL_DRIVER_LOG");
    const char *code = getenv("TAPBILL_DRIVER_ANSWER");
    if (log) {
        FILE *f = fopen(log, "w");
        if (f) {
            fprintf(f, "%s|%s|%s|%d|%d|%d", which, local, remote, port, baud, reserved);
            fclose(f);
        }
    }
    return code ? atoi(code) : 0;
}

int ExFPut(const char *local, const char *remote, int port, int baud, int reserved)
{
    return answer("put", local, remote, port, baud, reserved);
}

int ExFGet(const char *local, const char *remote, int port, int baud, int reserved)
{
    return answer("get", local, remote, port, baud, reserved);
}
