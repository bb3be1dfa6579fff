// Starts as a program does, with the heap restart first, and tells what it ran
// with: each start, the environment and arguments of the run, and how much of
// its ordinary heap lies on huge pages.
#include "svg/context/HeapHugePages.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char *orNone(const char *value)
{
    return value ? value : "(none)";
}

long anonHugeKilobytes()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind("AnonHugePages:", 0) == 0)
            return std::atol(line.c_str() + std::strlen("AnonHugePages:"));
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    std::printf("start %d %s\n", int(getpid()), orNone(std::getenv("GLIBC_TUNABLES")));
    std::fflush(stdout);
    HeapHugePages::restartWithHugePageHeap(argv);

    std::printf("run %d %s %s", int(getpid()), orNone(std::getenv("GLIBC_TUNABLES")),
                orNone(std::getenv("DRAVO_HEAP_RESTARTED")));
    for (int i = 1; i < argc; ++i)
        std::printf(" [%s]", argv[i]);
    std::printf("\n");

    // Small blocks, as a drawing's strings take them: the main heap, not mmap.
    std::vector<char *> blocks;
    for (int i = 0; i < 256 * 1024; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(240)));
        std::memset(blocks.back(), i, 240);
    }
    std::printf("heap_huge_kb %ld\n", anonHugeKilobytes());
    for (char *block : blocks)
        std::free(block);
    return 0;
}
