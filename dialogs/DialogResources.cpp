/*
 * Runs the Qt resource initialiser once, guarded by a function-local static.
 */
#include "dialogs/DialogResources.h"

#include <QtGlobal>

static void registerDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

void ensureDialogResources()
{
    static const bool registered = (registerDialogResources(), true);
    (void)registered;
}
