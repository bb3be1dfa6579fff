#pragma once

#include <fstream>
#include <string>

// The machine's load average over the last minute and five, as printed beside a figure.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one.empty() ? "unknown" : one + " (5 min " + five + ")";
}
