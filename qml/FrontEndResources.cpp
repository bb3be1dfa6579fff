/*
 * Registers the resources explicitly, since a linker may drop a static library's unreferenced
 * initialiser.
 */
#include "qml/FrontEndResources.h"

#include <QtGlobal>

void initFrontEndResources()
{
    Q_INIT_RESOURCE(qml);
}
