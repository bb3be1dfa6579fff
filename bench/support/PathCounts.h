#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The drawing sizes a benchmark measures: "scale" for 10,000, 100,000 and
// 1,000,000 paths, else the first argument's count (100,000 without one).
inline std::vector<int> pathCounts(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "scale") == 0)
        return {10000, 100000, 1000000};
    return {argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000};
}
