// Imports a generated plot file (100 MB unless told otherwise): reads it into
// the drawing and writes the FLAT buffer, and prints the times, the reading
// throughput and the peak memory.
// Usage: bench_plt_import [megabytes] [file] [lines|moves] [flat-out]
// "moves" writes pen-up moves only, which measures the scanner without the
// cost of building objects. With flat-out the FLAT buffer is saved there, to
// compare the output of two builds.
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/reader/LimitSets.h"
#include "filter/reader/PltReader.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Polylines of 40 points with a pen change now and then, as cutting plots are.
void Generate(const std::string& path, long megabytes, bool movesOnly)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    long written = std::fprintf(f, "IN;SP1;");
    char line[2048];
    for (unsigned i = 0; written < megabytes * 1024 * 1024; ++i) {
        int x = static_cast<int>(i % 40000), y = static_cast<int>((i / 40000) * 60);
        int n = 0;
        if (i % 997 == 0) n += std::snprintf(line + n, sizeof line - n, "SP%u;", 1 + i % 8);
        n += std::snprintf(line + n, sizeof line - n, "PU%d,%d;%s", x, y, movesOnly ? "" : "PD");
        for (int k = 1; k <= 40; ++k) {
            int px = x + k * 10, py = y + (k % 2) * 50;
            if (movesOnly)
                n += std::snprintf(line + n, sizeof line - n, "PU%d,%d;", px, py);
            else
                n += std::snprintf(line + n, sizeof line - n, "%d,%d%c", px, py, k == 40 ? ';' : ',');
        }
        line[n++] = '\n';
        written += static_cast<long>(std::fwrite(line, 1, static_cast<size_t>(n), f));
    }
    std::fclose(f);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    std::string path = argc > 2 ? argv[2] : "/tmp/drawfilter_bench.plt";
    bool movesOnly = argc > 3 && std::strcmp(argv[3], "moves") == 0;
    Generate(path, megabytes, movesOnly);

    auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    size_t size = static_cast<size_t>(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    std::vector<char> text(size + 1);
    if (std::fread(text.data(), 1, size, f) != size) return 1;
    std::fclose(f);
    text[size] = ';';
    auto t1 = std::chrono::steady_clock::now();

    LimitSets limits;
    PltReader::Options options;
    PltReader reader(options, &limits, nullptr, {});
    reader.Scan(text.data(), size);
    GDomain domain;
    domain.SetRootGroup(reader.TakeRoot());
    auto t2 = std::chrono::steady_clock::now();

    uint8_t* flat = nullptr;
    domain.WriteFlat(&flat);
    auto t3 = std::chrono::steady_clock::now();
    uint32_t flatSize = 0;
    if (flat) std::memcpy(&flatSize, flat + 8, 4);
    if (flat && argc > 4) {
        FILE* out = std::fopen(argv[4], "wb");
        if (!out || std::fwrite(flat, 1, flatSize, out) != flatSize) std::perror(argv[4]);
        if (out) std::fclose(out);
    }
    std::free(flat);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double mb = static_cast<double>(size) / 1e6;
    GGroup* root = domain.GetRootGroup();
    std::printf("file %.1f MB, %u objects, FLAT %.1f MB\n", mb, root ? root->MemberCount() : 0u, flatSize / 1e6);
    std::printf("load %.3f s, read %.3f s (%.1f MB/s), FLAT %.3f s, total %.3f s (%.1f MB/s)\n", Seconds(t0, t1),
                Seconds(t1, t2), mb / Seconds(t1, t2), Seconds(t2, t3), Seconds(t0, t3), mb / Seconds(t0, t3));
    std::printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::remove(path.c_str());
    return 0;
}
