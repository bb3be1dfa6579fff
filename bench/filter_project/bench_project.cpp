// Project file load and save: a generated project of mixed objects (lines, ellipses,
// rectangles, drills, texts, fills, arrays of lines in nested groups) and one
// 1000 x 1000 8-bit bitmap. Prints the times of loading the scrambled file, saving
// (measuring and filling), loading the save again, MB/s and the peak resident size.
// Optional arguments: the object count (default 100,000) and a path the saved file
// is written to.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/project/ProjectXml.h"
#include "ProjectTestSupport.h"

namespace {
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of this process (user and system): on a loaded machine it varies
// less than the wall time.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

std::string Number(long v) { return std::to_string(v); }

// The plain body of the generated project.
std::string Generate(long objects)
{
    std::string s = "<tolvandrix><layer_list>";
    for (int i = 1; i <= 4; ++i)
        s += "<layer id=\"" + Number(i) + "\" color=\"0x00" + std::string(6, char('0' + i)) + "\" speed=\"5000\"/>";
    s += "</layer_list><group_list><group>";
    // The bitmap: a grey ramp, header and 256 colours.
    std::string info = "28000000E8030000E803000001000800000000000000000000000000000000000000000000000000";
    static const char hex[] = "0123456789ABCDEF";
    for (int c = 0; c < 256; ++c) {
        const char b[2] = {hex[c >> 4], hex[c & 15]};
        info += std::string(b, 2) + std::string(b, 2) + std::string(b, 2) + "00";
    }
    s += "<bitmap layer_id=\"4\" center=\"500,500\" adjust=\"0,0;1000,0;1000,1000;0,1000;\" bmpinfo=\"" + info +
         "\"><![CDATA[";
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            const int v = (x + y) & 255;
            s += hex[v >> 4];
            s += hex[v & 15];
        }
    s += "]]></bitmap>";
    for (long i = 0; i < objects; ++i) {
        const std::string layer = Number(1 + i % 3), x = Number(i % 1000 * 100), y = Number(i / 1000 * 100);
        switch (i % 8) {
        case 0: case 1: case 2:
            s += "<line layer_id=\"" + layer + "\" axis=\"x,y,p\" points=\"" + x + "," + y + ",10000;" + x + ",5;20," +
                 y + ";" + x + "," + y + ";\"/>";
            break;
        case 3:
            s += "<ellipse layer_id=\"" + layer + "\" center=\"" + x + "," + y + "\" radius_a=\"50\" radius_b=\"30\"/>";
            break;
        case 4:
            s += "<rectangle layer_id=\"" + layer + "\" center=\"" + x + "," + y + "\" width=\"80\" height=\"40\"/>";
            break;
        case 5:
            s += "<text layer_id=\"" + layer + "\" content=\"Part " + Number(i) + "\" center=\"" + x + "," + y + "\"/>";
            break;
        case 6:
            s += "<fill layer_id=\"" + layer + "\" count=\"3\" edges=\"" + x + ",0,10,0;10,0,10,10;10,10," + x + ",0;\"/>";
            break;
        default:
            s += "<group layer_id=\"" + layer + "\"><drill center=\"" + x + "," + y +
                 "\" delay_time=\"5\"/><line axis=\"x,y,p\" points=\"0,0;" + x + "," + y + ";\"/></group>";
        }
    }
    return s + "</group></group_list></tolvandrix>";
}
} // namespace

int main(int argc, char** argv)
{
    const long objects = argc > 1 ? std::atol(argv[1]) : 100000;
    // The scrambled file, made by a drawing that is gone before the timed runs.
    projecttest::Bytes file = [objects] {
        const std::string body = Generate(objects);
        std::printf("objects %ld, body %.1f MB, peak %ld MB\n", objects, body.size() / 1e6, PeakMb());
        GDomain seed;
        projecttest::Load(seed, body);
        return projecttest::Save(seed);
    }();
    const double mb = file.size() / 1e6;

    GDomain d;
    double c0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    // Loaded in place (the loader unscrambles the buffer), then let go of.
    ProjectXml(d).LoadProject(file.data(), uint32_t(file.size()));
    const double load = Seconds(t0), loadCpu = CpuSeconds() - c0;
    projecttest::Bytes().swap(file);
    std::printf("load  %.3f s (processor %.3f s)  %.1f MB/s  peak %ld MB\n", load, loadCpu, mb / load, PeakMb());

    c0 = CpuSeconds();
    t0 = std::chrono::steady_clock::now();
    const uint32_t size = ProjectXml(d).SaveProject();
    const double measure = Seconds(t0);
    std::vector<uint8_t> out(size);
    t0 = std::chrono::steady_clock::now();
    ProjectXml(d).FillProjectBuffer(out.data(), size);
    const double fill = Seconds(t0), saveCpu = CpuSeconds() - c0;
    std::printf("save  %.3f s (measure %.3f s, fill %.3f s; processor %.3f s)  %.1f MB/s  peak %ld MB\n", measure + fill,
                measure, fill, saveCpu, mb / (measure + fill), PeakMb());
    std::printf("file  %.1f MB\n", size / 1e6);
    if (argc > 2 && !projecttest::WriteFileReplacing(argv[2], out)) {
        std::printf("could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
