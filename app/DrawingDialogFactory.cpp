/*
 * Holds the process-wide drawing dialog factory in an atomic pointer, null until one is installed.
 */
#include "app/DrawingDialogFactory.h"

#include <atomic>

static std::atomic<DrawingDialogFactory *> g_factory{nullptr};

DrawingDialogFactory *DrawingDialogFactory::current()
{
    return g_factory.load();
}

void DrawingDialogFactory::install(DrawingDialogFactory *factory)
{
    g_factory.store(factory);
}
