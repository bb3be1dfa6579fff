/*
 * A function-local static runs the resource registration once, on the first call.
 */
#include "app/AppResources.h"

#include <QtGlobal>

static void registerAppResources()
{
    Q_INIT_RESOURCE(app);
}

void ensureAppResources()
{
    static const bool registered = (registerAppResources(), true);
    (void)registered;
}
