/* Stand-in for the Gunner cutter library: the "cutter" is the file named by
   FAKE_GUNNER_OUT; FAKE_GUNNER_STATUS is the machine's status (default 1). */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#ifndef FAKE_NO_OPEN_USB
intptr_t Gunner_OpenUsb(int a, int b)
{
    (void)a;
    (void)b;
    const char *out = getenv("FAKE_GUNNER_OUT");
    if (!out || getenv("FAKE_GUNNER_NO_DEVICE"))
        return -1;
    if (getenv("FAKE_GUNNER_WRITE_FAILS"))
        return open("/dev/null", O_RDONLY | O_CLOEXEC); /* every write fails */
    return open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}
#endif

#ifndef FAKE_NO_MACHINE_STATUS
int GetMachineStatus(intptr_t handle)
{
    (void)handle;
    const char *status = getenv("FAKE_GUNNER_STATUS");
    return status ? atoi(status) : 1;
}
#endif
