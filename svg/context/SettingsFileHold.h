#pragma once

#include "svg/context/CSVGContext.h"

// Holds the settings file's values read last for its lifetime (see
// CSVGContext::holdSettingsFile).
class SettingsFileHold
{
public:
    SettingsFileHold() { CSVGContext::instance().holdSettingsFile(); }
    ~SettingsFileHold() { CSVGContext::instance().releaseSettingsFile(); }
    SettingsFileHold(const SettingsFileHold &) = delete;
    SettingsFileHold &operator=(const SettingsFileHold &) = delete;
};
