#include "HeapHugePages.h"

#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__linux__) && defined(__GLIBC__)
#include <sys/auxv.h>
#include <unistd.h>
#endif

namespace {
constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugeTlb[] = "glibc.malloc.hugetlb=";
// Set for the run started anew, so that a library that drops the tunable
// cannot make the program start itself over and over.
constexpr char kRestarted[] = "DRAVO_HEAP_RESTARTED";
} // namespace

bool HeapHugePages::systemGivesThemOnRequest()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

void HeapHugePages::restartWithHugePageHeap(char **argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (std::getenv(kRestarted)) {
        unsetenv(kRestarted);
        return;
    }
    const char *set = std::getenv(kTunables);
    const bool hadTunables = set != nullptr;
    const std::string tunables = set ? set : "";
    // A value the user set holds, and a privileged program ignores the tunables.
    if (tunables.find(kHugeTlb) != std::string::npos || getauxval(AT_SECURE) || !argv || !argv[0])
        return;
    if (!systemGivesThemOnRequest())
        return;
    std::string value = tunables.empty() ? tunables : tunables + ':';
    value += kHugeTlb;
    value += '1';
    if (setenv(kTunables, value.c_str(), 1) != 0 || setenv(kRestarted, "1", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not run anew: go on as before.
    if (hadTunables)
        setenv(kTunables, tunables.c_str(), 1);
    else
        unsetenv(kTunables);
    unsetenv(kRestarted);
#else
    (void)argv;
#endif
}
