/* Compiled as C: the host window header must stay usable from plain C hosts. */
#include "filter/platform/FltHostWindow.h"

static intptr_t countNotify(void* context, uint32_t message, uint64_t wParam, int64_t lParam)
{
    (void)message;
    (void)lParam;
    int* seen = (int*)context;
    *seen += (int)(wParam >> 16);
    return 0;
}

int flt_c_host_sends_progress(void)
{
    int seen = 0;
    FltHostWindow host = {sizeof(FltHostWindow), &seen, countNotify, 0, 0};
    host.notify(host.context, FLT_WM_NOTIFY, FLT_NOTIFY_PROGRESS_BASE + 5u, 0);
    return seen;
}
