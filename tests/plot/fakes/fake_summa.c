/* Stand-in for the Summa cutter library. "PIPE01" is a packet socket whose
   other end the test reads (fake_summa_data_peer), so each block the driver
   writes arrives as one packet. "PIPE02" answers with the replies listed in
   FAKE_SUMMA_CREDITS (separated by ","), then ends; with FAKE_SUMMA_HOLD set
   it stays silent after them instead. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static int data_peer = -1;

int fake_summa_data_peer(void)
{
    return data_peer;
}

#ifndef FAKE_NO_OPEN_FILE
intptr_t open_file(const char *name, int mode)
{
    (void)mode;
    int pair[2];
    if (getenv("FAKE_SUMMA_NO_DEVICE") || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    if (strcmp(name, "PIPE01") == 0) {
        if (data_peer >= 0)
            close(data_peer);
        data_peer = pair[1];
        if (getenv("FAKE_SUMMA_DATA_CLOSED")) {
            close(data_peer);
            data_peer = -1;
        }
        return pair[0];
    }
    if (strcmp(name, "PIPE02") == 0) {
        const char *credits = getenv("FAKE_SUMMA_CREDITS");
        char copy[4096];
        strncpy(copy, credits ? credits : "", sizeof copy - 1);
        copy[sizeof copy - 1] = 0;
        for (char *reply = strtok(copy, ","); reply; reply = strtok(NULL, ","))
            send(pair[1], reply, strlen(reply), 0);
        if (!getenv("FAKE_SUMMA_HOLD"))
            close(pair[1]);
        return pair[0];
    }
    close(pair[0]);
    close(pair[1]);
    return -1;
}
#endif
