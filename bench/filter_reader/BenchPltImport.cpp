// Imports a plot file the way the library does (read into the drawing, FLAT
// buffer written), in one piece and on all cores, and runs hp2xx's own
// parser (`hp2xx -m hpgl -f /dev/null`) on the same file for comparison.
// Each import runs in a child process of its own, so that its peak memory
// is its own.
//
// Usage: bench_plt_import [megabytes] [file] [lines|moves] [flat-out|-] [rounds]
// Without a file, or when the named file does not exist yet, a file of
// polylines of 40 to 200 points (100 MB unless told otherwise) is generated
// and removed afterwards; an existing file is only read, never written.
// "moves" generates pen-up moves only, which measures the scanner without the
// cost of building objects. flat-out saves the FLAT buffer of the import on
// all cores (a new file; an existing one is left alone; "-" for none).
// rounds (3 unless told otherwise): how often the import on all cores and
// hp2xx take turns.
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/reader/LimitSets.h"
#include "filter/reader/PltFile.h"
#include "filter/reader/PltParallelReader.h"
#include "filter/reader/PltReader.h"
#include "filter/shapes/GLine.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Polylines of 40 to 200 points with a pen change now and then, as cutting
// plots are. Written only into a file created here.
bool Generate(const std::string& path, long megabytes, bool movesOnly)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    long written = std::fprintf(f, "IN;SP1;");
    std::string line;
    for (unsigned i = 0; written < megabytes * 1024 * 1024; ++i) {
        int x = static_cast<int>(i % 40000), y = static_cast<int>((i / 40000) * 60);
        int points = 40 + static_cast<int>((i * 37) % 161);
        line.clear();
        char buf[64];
        if (i % 997 == 0) line += "SP" + std::to_string(1 + i % 8) + ";";
        std::snprintf(buf, sizeof buf, "PU%d,%d;%s", x, y, movesOnly ? "" : "PD");
        line += buf;
        for (int k = 1; k <= points; ++k) {
            int px = x + k * 10, py = y + (k % 2) * 50;
            if (movesOnly)
                std::snprintf(buf, sizeof buf, "PU%d,%d;", px, py);
            else
                std::snprintf(buf, sizeof buf, "%d,%d%c", px, py, k == points ? ';' : ',');
            line += buf;
        }
        line += '\n';
        written += static_cast<long>(std::fwrite(line.data(), 1, line.size(), f));
    }
    return std::fclose(f) == 0;
}

struct Figures {
    double load = 0, read = 0, flat = 0, total = 0;
    double flatMb = 0, peakMb = 0;
    double cpu = 0; // user and system seconds of all threads
    double drawingMb = 0, drawingRssMb = 0, withFlatRssMb = 0; // after the read, after the FLAT write
    unsigned objects = 0, parts = 0;
    unsigned long points = 0;
};

// Bytes malloc has handed out and not had back, over all arenas.
double HeapInUseMb()
{
    struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd) / 1e6;
}

// Resident size of this process now.
double ResidentMb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// One import, in this process: load, read, FLAT.
Figures Import(const std::string& path, bool parallel, const char* flatOut)
{
    Figures r;
    auto t0 = Clock::now();
    std::unique_ptr<char[]> text;
    size_t size = 0;
    if (PltFile::Load(path, &text, &size) != PltFile::Loaded) std::exit(1);
    auto t1 = Clock::now();

    LimitSets limits;
    GDomain domain;
    if (parallel) {
        PltParallelReader reader(PltReader::Options(), &limits, nullptr, {});
        reader.Scan(text.get(), size);
        r.parts = static_cast<unsigned>(reader.PartCount());
        domain.SetRootGroup(reader.TakeRoot());
    } else {
        PltReader reader(PltReader::Options(), &limits, nullptr, {});
        reader.Scan(text.get(), size);
        r.parts = 1;
        domain.SetRootGroup(reader.TakeRoot());
    }
    text.reset(); // the library frees the text before the FLAT buffer is built
    auto t2 = Clock::now();
    r.drawingMb = HeapInUseMb();
    r.drawingRssMb = ResidentMb();
    if (GGroup* root = domain.GetRootGroup()) {
        for (GGraph::Position p = root->FirstMember(); p; p = root->NextMember(p))
            if (auto* line = dynamic_cast<GLine*>(*p)) r.points += line->GetPointCount();
    }

    uint8_t* flat = nullptr;
    domain.WriteFlat(&flat);
    auto t3 = Clock::now();
    r.withFlatRssMb = ResidentMb();
    uint32_t flatSize = 0;
    if (flat) std::memcpy(&flatSize, flat + 8, 4);
    if (flat && flatOut) {
        int fd = ::open(flatOut, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, flat, flatSize) != static_cast<ssize_t>(flatSize)) std::perror(flatOut);
        if (fd >= 0) ::close(fd);
    }
    std::free(flat);

    GGroup* root = domain.GetRootGroup();
    r.objects = root ? root->MemberCount() : 0u;
    r.load = Seconds(t0, t1);
    r.read = Seconds(t1, t2);
    r.flat = Seconds(t2, t3);
    r.total = Seconds(t0, t3);
    r.flatMb = flatSize / 1e6;
    return r;
}

double CpuSeconds(const struct rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the import in a child process and takes its peak memory from the kernel.
bool InChild(const std::string& path, bool parallel, const char* flatOut, Figures* out)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        Figures r = Import(path, parallel, flatOut);
        ssize_t n = write(pipeFd[1], &r, sizeof r);
        _exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(pipeFd[1]);
    ssize_t n = read(pipeFd[0], out, sizeof *out);
    close(pipeFd[0]);
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || n != static_cast<ssize_t>(sizeof *out)) return false;
    out->peakMb = usage.ru_maxrss * 1024.0 / 1e6; // kilobytes of 1024 bytes, as the other figures in MB of 10^6
    out->cpu = CpuSeconds(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// hp2xx parsing the file into its own HPGL output, thrown away.
bool Hp2xx(const std::string& path, double* seconds, double* peakMb, double* cpu)
{
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("hp2xx", "hp2xx", "-q", "-m", "hpgl", "-f", "/dev/null", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return false;
    *seconds = Seconds(t0, Clock::now());
    *peakMb = usage.ru_maxrss * 1024.0 / 1e6;
    *cpu = CpuSeconds(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Print(const char* name, double mb, const Figures& r)
{
    std::printf("%-10s load %.3f s, read %.3f s, FLAT %.3f s, total %.3f s (%.1f MB/s), %u parts, peak %.0f MB "
                "(%.2f x FLAT)\n",
                name, r.load, r.read, r.flat, r.total, mb / r.total, r.parts, r.peakMb, r.peakMb / r.flatMb);
    std::printf("           drawing: heap %.0f MB (%.0f bytes a point), resident %.0f MB; with FLAT resident %.0f MB\n",
                r.drawingMb, r.points ? r.drawingMb * 1e6 / double(r.points) : 0.0, r.drawingRssMb, r.withFlatRssMb);
}

} // namespace

int main(int argc, char** argv)
{
    // Heaps of the import's threads grow in 32 MB steps: at glibc's 128 KB
    // each step's address-space change holds up the page faults of all threads.
    mallopt(M_TOP_PAD, 32 << 20);
    long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    bool movesOnly = argc > 3 && std::strcmp(argv[3], "moves") == 0;
    const char* flatOut = argc > 4 && std::strcmp(argv[4], "-") != 0 ? argv[4] : nullptr;
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
    std::string path;
    bool generated = false;
    struct stat st;
    if (argc > 2 && ::stat(argv[2], &st) == 0) {
        path = argv[2]; // the user's file: read only
    } else {
        path = argc > 2 ? argv[2] : "/tmp/drawfilter_bench_" + std::to_string(getpid()) + ".plt";
        if (!Generate(path, megabytes, movesOnly)) {
            std::perror(path.c_str());
            return 1;
        }
        generated = true;
    }
    if (::stat(path.c_str(), &st) != 0) return 1;
    const double mb = static_cast<double>(st.st_size) / 1e6;

    Figures one, all;
    if (!InChild(path, false, nullptr, &one) || !InChild(path, true, flatOut, &all)) {
        std::fprintf(stderr, "import failed\n");
        if (generated) std::remove(path.c_str());
        return 1;
    }
    std::printf("file %.1f MB, %u objects, FLAT %.1f MB, %u cores\n", mb, all.objects, all.flatMb,
                std::thread::hardware_concurrency());
    Print("one piece", mb, one);
    Print("all cores", mb, all);
    // On a shared machine one run says little: the import on all cores and
    // hp2xx take turns, and the median of the rounds' ratios is reported.
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0 && !InChild(path, true, nullptr, &all)) break;
        double hpSeconds = 0, hpPeak = 0, hpCpu = 0;
        if (!Hp2xx(path, &hpSeconds, &hpPeak, &hpCpu)) {
            std::printf("hp2xx not run (not installed?)\n");
            break;
        }
        ratios.push_back(all.total / hpSeconds);
        std::printf("round %d: all cores %.3f s (CPU %.2f s), hp2xx parse %.3f s (CPU %.2f s, %.1f MB/s, peak %.0f "
                    "MB): %.2f of its time (one piece: %.2f)\n",
                    round + 1, all.total, all.cpu, hpSeconds, hpCpu, mb / hpSeconds, hpPeak, all.total / hpSeconds,
                    one.total / hpSeconds);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        std::printf("import on all cores / hp2xx: median %.2f of its time over %zu rounds (best %.2f, worst %.2f)\n",
                    ratios[ratios.size() / 2], ratios.size(), ratios.front(), ratios.back());
    }
    if (generated) std::remove(path.c_str());
    return 0;
}
