// Imports a generated plot file of about 100 MB through the library's
// synchronous export and prints the time, the throughput and the peak memory.
// Usage: bench_plt_import [megabytes] [file]
#include "drawfilter.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    std::string path = argc > 2 ? argv[2] : "/tmp/drawfilter_bench.plt";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::perror(path.c_str());
            return 1;
        }
        long written = std::fprintf(f, "IN;SP1;");
        unsigned i = 0;
        while (written < megabytes * 1024 * 1024) {
            int x = static_cast<int>(i % 40000), y = static_cast<int>((i / 40000) * 10);
            if (i % 997 == 0) written += std::fprintf(f, "SP%u;", 1 + i % 8);
            written += std::fprintf(f, "PU%d,%d;PD%d,%d,%d,%d,%d,%d;\n", x, y, x + 400, y, x + 400, y + 400, x, y + 400);
            ++i;
        }
        std::fclose(f);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"" + path +
                      "\" />\r\n\t<Precision value=\"1016\" />\r\n\t<showDialog value=\"0\" />\r\n"
                      "\t<bMoveToOrigin value=\"0\" />\r\n\t<bUnit value=\"0\" />\r\n</drawfilter>\r\n";
    if (fltConfigure(nullptr, 0, reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size()),
                     nullptr, 0) != 0) {
        std::fprintf(stderr, "configuration refused\n");
        return 1;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    double bytes = static_cast<double>(std::ftell(f));
    std::fclose(f);

    auto t0 = std::chrono::steady_clock::now();
    void* result = nullptr;
    uint32_t status = fltSyncHandle(&result);
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    uint32_t flatSize = 0;
    if (result) std::memcpy(&flatSize, static_cast<const uint8_t*>(result) + 8, 4);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("file %.1f MB, status 0x%X, FLAT %.1f MB\n", bytes / 1e6, status, flatSize / 1e6);
    std::printf("time %.3f s, %.1f MB/s, peak memory %.1f MB\n", seconds, bytes / 1e6 / seconds,
                usage.ru_maxrss / 1024.0);
    std::remove(path.c_str());
    return status == 0 ? 0 : 1;
}
