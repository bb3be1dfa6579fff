/*
 * Hands every caller the same non-recursive mutex, built on first use.
 */
#include "nesting/onlinedialog/NestingMutex.h"

QMutex &nestingMutex()
{
    static QMutex mutex;
    return mutex;
}
