/*
 * Runs command-line tools for the tests and reads back their results. Range starts hp2xx through
 * Shell, which returns the output as text, and parses the coordinate range from it into a GBox.
 * Have tells whether the shell can find a tool, so a test can ask before it relies on one.
 */
#pragma once
// Running hp2xx and other tools from the tests.
#include "filter/core/GBox.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace hp2xx {

inline bool Have(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline std::string Shell(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// hp2xx's "Coordinate range: (x0, y0) ... (x1, y1)" of the first page.
inline bool Range(const std::string& path, GBox* box)
{
    std::string out = Shell("hp2xx -m hpgl -f /dev/null '" + path + "' 2>&1");
    size_t at = out.find("Coordinate range:");
    if (at == std::string::npos) return false;
    double x0, y0, x1, y1;
    // The box is written just after all four numbers were read, so a failed call leaves it
    // unchanged.
    if (std::sscanf(out.c_str() + at, "Coordinate range: (%lf, %lf) ... (%lf, %lf)", &x0, &y0, &x1, &y1) != 4)
        return false;
    box->min = GPoint(x0, y0);
    box->max = GPoint(x1, y1);
    return true;
}

} // namespace hp2xx
