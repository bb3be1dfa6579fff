// Times barcode generation with merged outlines against the zint command line
// writing SVG for the same texts (zint --batch, one symbol per line). Ours and
// zint's run alternately, round after round, so both see the same machine load.
// Prints per symbol the median and the least of the rounds, in milliseconds per
// symbol. Arguments: runs per round, rounds, a part of a symbol name to time only
// that one, "ours" to leave zint out (for profiling).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "filter/barcode/aztec/AztecGenerator.h"
#include "filter/barcode/GBarcode.h"
#include "filter/core/GGroup.h"

namespace {
using Clock = std::chrono::steady_clock;

// Times the same symbol in two ways: OurMs explodes a GBarcode in this process, ZintMs runs a
// shell command on a batch file. Each Case holds what both need, so its type and its zint options
// must describe the same symbol. main filters the cases, collects one value per case and round
// from each side, and reduces them with Median and Least.
struct Case {
    const char* name;
    uint32_t type;
    std::string text;
    const char* zintArgs;   // symbology and size options of the same symbol
};

// Builds a fresh barcode and output group in each run, so their construction and destruction count
// in the time. An error is printed, but its run still counts.
double OurMs(const Case& c, int runs)
{
    // Widens each char to one UTF-16 unit, which is right for the plain ASCII texts main builds.
    std::u16string text(c.text.begin(), c.text.end());
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        GBarcode b;
        b.SetLayerId(0);
        b.Type = c.type;
        b.IgnoreLB = 0;
        // The automatic size is switched off to get the fixed 144 x 144 symbol that the case also
        // asks of zint.
        if (c.type == BARCODE_DATAMATRIX) {
            b.DM_AutoSize = 0;
            b.DM_Row = b.DM_Col = 144;
        }
        // The length is in bytes, two per unit. Text needs room for the terminator too: 2954 units
        // for the QR case.
        std::memcpy(b.Text, text.data(), text.size() * 2);
        b.Text[text.size()] = 0;
        GGroup out;
        out.SetLayerId(0);
        b.Explode(&out, nullptr, ExplodeMode::Flatten);
        if (b.LastError) std::fprintf(stderr, "%s: error %u\n", c.name, b.LastError);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// The time covers the shell, zint's start and its file writes, spread over the runs; writing the
// input and cleaning up stay outside the clock.
double ZintMs(const Case& c, int runs)
{
    const std::string dir = "/tmp/bench_barcode_" + std::to_string(getpid());
    const std::string input = dir + "_in.txt";
    {
        // The inner block closes the stream, so the whole input is on disk before zint reads it.
        std::ofstream in(input);
        for (int i = 0; i < runs; ++i) in << c.text << '\n';
    }
    // zint replaces the tildes with the symbol's number, so each line of the batch gets a file of
    // its own.
    const std::string cmd = std::string("zint --batch ") + c.zintArgs + " --filetype=svg -o '" + dir + "_~~~~.svg' -i '" +
                            input + "' > /dev/null 2>&1";
    const auto start = Clock::now();
    const int rc = std::system(cmd.c_str());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
    // The star stands outside the quotes so that the shell expands it. The input file shares the
    // prefix and goes too.
    std::system(("rm -f '" + dir + "'_*").c_str());
    return rc == 0 ? ms : -1;
}

// Takes a copy because it sorts. An even count gives the upper middle value: 1, 2, 3, 4 gives 3.
// Empty input gives 0, which fills the zint columns when zint is left out.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void PrintLoad()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}
}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // An empty filter keeps every case, since find of an empty string succeeds at 0.
    const std::string only = argc > 3 && std::strcmp(argv[3], "all") != 0 ? argv[3] : "";
    const bool withZint = !(argc > 4 && std::strcmp(argv[4], "ours") == 0);
    AztecGenerator::SetLibraryPath(AZTECGEN_PATH);
    std::string qr(2953, 'a'), dm(1556, 'A'), aztec(1900, 'B'), code128(40, '7');
    // The steps 7, 5 and 3 share no factor with 26, so each text runs through all the letters
    // before repeating: here a, h, o, v, c.
    for (size_t i = 0; i < qr.size(); ++i) qr[i] = static_cast<char>('a' + i * 7 % 26);
    for (size_t i = 0; i < dm.size(); ++i) dm[i] = static_cast<char>('A' + i * 5 % 26);
    for (size_t i = 0; i < aztec.size(); ++i) aztec[i] = static_cast<char>('A' + i * 3 % 26);
    std::vector<Case> cases = {
        {"QR Code version 40-L", BARCODE_QRCODE, qr, "-b 58 --vers=40 --secure=1"},
        {"Data Matrix 144 x 144", BARCODE_DATAMATRIX, dm, "-b 71 --vers=24"},
        {"Aztec full size", BARCODE_AZTEC, aztec, "-b 92"},
        {"Code 128, 40 digits", BARCODE_CODE128Auto, code128, "-b 20"},
    };
    cases.erase(std::remove_if(cases.begin(), cases.end(),
                               [&](const Case& c) { return std::string(c.name).find(only) == std::string::npos; }),
                cases.end());
    // Indexed in step with cases, so these are sized after the filter has removed entries.
    std::vector<std::vector<double>> ours(cases.size()), zint(cases.size());
    PrintLoad();
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < cases.size(); ++i) {
            ours[i].push_back(OurMs(cases[i], runs));
            if (withZint) zint[i].push_back(ZintMs(cases[i], runs));
        }
    PrintLoad();
    std::printf("%d rounds of %d symbols each, ms per symbol\n", rounds, runs);
    std::printf("%-24s %12s %12s %12s %12s\n", "symbol", "ours median", "zint median", "ours least", "zint least");
    for (size_t i = 0; i < cases.size(); ++i)
        std::printf("%-24s %12.2f %12.2f %12.2f %12.2f\n", cases[i].name, Median(ours[i]), Median(zint[i]),
                    Least(ours[i]), Least(zint[i]));
    return 0;
}
