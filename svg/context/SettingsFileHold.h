#pragma once

// While one lives (on any thread), settings lookups trust the values read from the
// settings file last instead of looking at its time stamp each time: for runs of many
// lookups, such as the painting of every shape. Openings of the settings through
// CSVGContext::openSettings() are still seen at once.
class SettingsFileHold
{
public:
    SettingsFileHold();
    ~SettingsFileHold();
    SettingsFileHold(const SettingsFileHold &) = delete;
    SettingsFileHold &operator=(const SettingsFileHold &) = delete;

    // True while any hold lives.
    static bool held();
};
