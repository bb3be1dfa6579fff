/*
 * Writes placed outlines as JSON to a temporary file, runs a Python script on it and parses the
 * three numbers it prints into a verdict.
 */
#pragma once

#include "nesting/Point3D.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Asks shapely (Debian's python3) about placed outlines.
struct OracleVerdict
{
    // True only if all three numbers were parsed and the script exited with 0; otherwise the
    // fields below may hold defaults or a partial answer.
    bool ran = false;
    int overlaps = -1;
    int outside = -1;
    double leastDistance = -1.0;
};

using Ring = std::vector<Nubex::Placement::Point3D>;

inline bool shapelyAvailable()
{
    return std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") == 0;
}

inline void writeRings(std::ostream &out, const std::vector<Ring> &rings)
{
    out << '[';
    for (std::size_t i = 0; i < rings.size(); ++i) {
        out << (i ? ",[" : "[");
        for (std::size_t k = 0; k < rings[i].size(); ++k)
            out << (k ? "," : "") << '[' << rings[i][k].x << ',' << rings[i][k].y << ']';
        out << ']';
    }
    out << ']';
}

inline OracleVerdict askShapely(double width, const std::vector<Ring> &placed, const std::vector<Ring> &inner = {})
{
    OracleVerdict verdict;
    // A writable array, since mkstemp replaces the X's in place.
    char name[] = "/tmp/nesting-oracle-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return verdict;
    close(fd);
    {
        // The inner scope closes the stream, so the file is complete before the script reads it.
        std::ofstream out(name);
        // 17 significant digits bring a double back exactly.
        out.precision(17);
        out << "{\"width\":" << width << ",\"placed\":";
        writeRings(out, placed);
        out << ",\"inner\":";
        writeRings(out, inner);
        out << '}';
    }
    const std::string command = std::string("/usr/bin/python3 " NESTING_ORACLE " ") + name;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        verdict.ran = std::fscanf(pipe, "%d %d %lf", &verdict.overlaps, &verdict.outside, &verdict.leastDistance) == 3;
        // pclose stands first so that the process is reaped even when parsing failed.
        verdict.ran = pclose(pipe) == 0 && verdict.ran;
    }
    std::remove(name);
    return verdict;
}
