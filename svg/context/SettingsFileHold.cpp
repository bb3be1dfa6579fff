/*
 * Counts living holds in one atomic, so they may nest and overlap across threads.
 */
#include "SettingsFileHold.h"

#include <atomic>

namespace {
std::atomic<int> g_holds{0};
} // namespace

SettingsFileHold::SettingsFileHold()
{
    ++g_holds;
}

SettingsFileHold::~SettingsFileHold()
{
    --g_holds;
}

bool SettingsFileHold::held()
{
    return g_holds.load() > 0;
}
