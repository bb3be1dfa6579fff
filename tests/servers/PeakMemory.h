#pragma once

#include <QtGlobal>

#include <fstream>
#include <string>

// A process's peak resident memory (VmHWM): reset before an attack, read after it.
namespace PeakMemory {

inline void reset(qint64 pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// Bytes; 0 when the process is gone.
inline qint64 read(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

inline qint64 resident(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

} // namespace PeakMemory
