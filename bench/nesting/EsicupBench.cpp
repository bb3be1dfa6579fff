/*
 * Runs the nesting engine on a folder of JSON instances, each for a set time, and compares the
 * utilisation reached with the records in the folder's README. An instance is parsed into a
 * request, and each run works on a copy of it with an engine of its own, which is polled for
 * better layouts and then stopped. The best layout is then measured from its written coordinates,
 * not from the engine's own figures. A run writes its layout as SVG and its progress as CSV and
 * chart, and the table shows the median run of each instance.
 */
#include "EsicupBench.h"

#include "BenchSeed.h"

#include "nesting/NestingEngine.h"

#include <polyclipping/clipper.hpp>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = 3.14159265358979323846;
// The written coordinates (9 significant digits) are checked on a grid of
// 10^-12 units: exact for every coordinate of 0.001 and above.
constexpr double kCheckScale = 1e12;

// Takes the first field of the file, the one-minute average. If the file cannot be read the string
// stays empty and "?" is printed, so the table does not depend on it.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

struct Instance
{
    std::string name;
    double width = 0.0;
    double record = 0.0; // best-known utilisation, %
    nesting::NestingRequest request;
    double itemArea = 0.0;
};

// The modulo joins the last point to the first, so the ring must not need its first point
// repeated. The absolute value makes the winding irrelevant: the corners (0,0), (2,0), (2,1),
// (0,1) sum to 4 and give 2, in either direction. An empty ring gives 0.
double shoelace(const std::vector<nesting::NestPoint> &ring)
{
    double s = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const nesting::NestPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return 0.5 * std::fabs(s);
}

// Without a README the map is empty, and the caller then takes 0 as the record. Of two rows with
// the same name the later one counts.
std::map<std::string, double> readRecords(const QString &dir)
{
    std::map<std::string, double> records;
    QFile f(dir + "/README.md");
    if (!f.open(QIODevice::ReadOnly))
        return records;
    // Matches rows whose first cell is a single word and whose fourth is a percentage: "| abc | 10
    // | 20 | 85.5 % |" gives abc and 85.5. Heading and separator rows have no percentage there and
    // drop out.
    const QRegularExpression row(R"(^\|\s*(\w+)\s*\|[^|]*\|[^|]*\|\s*([0-9.]+)\s*%\s*\|)");
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            records[m.captured(1).toStdString()] = m.captured(2).toDouble();
    }
    return records;
}

// Appends to the pieces and the area already in out, so it must be given a fresh Instance. Text
// that is not valid JSON yields an empty object, hence a width of 0, and is refused by the last
// check.
bool readInstance(const QString &path, Instance &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // This name is the key for the record lookup, so it has to equal the first cell of the README
    // row.
    out.name = root.value("name").toString(QFileInfo(path).baseName()).toStdString();
    out.width = root.value("strip_height").toDouble();
    int id = 0;
    for (const QJsonValue &v : root.value("items").toArray()) {
        const QJsonObject item = v.toObject();
        nesting::NestPiece piece;
        for (const QJsonValue &p : item.value("shape").toObject().value("data").toArray())
            piece.outline.push_back({p.toArray().at(0).toDouble(), p.toArray().at(1).toDouble()});
        // A ring closed by repeating its first point loses that repeat, as the edge from last to
        // first is implied from here on.
        if (piece.outline.size() > 1 && piece.outline.front().x == piece.outline.back().x &&
            piece.outline.front().y == piece.outline.back().y)
            piece.outline.pop_back();
        piece.area = shoelace(piece.outline);
        // Cleared so that only the angles in the file count, turned from degrees into radians: 90
        // becomes about 1.5708.
        piece.rotations.clear();
        for (const QJsonValue &r : item.value("allowed_orientations").toArray())
            piece.rotations.push_back(r.toDouble() * kPi / 180.0);
        if (piece.rotations.empty())
            piece.rotations.push_back(0.0);
        // Each demanded copy is a piece of its own, and the ids run on across items: demands of 3
        // and 2 give ids 0 to 2 and 3 to 4. The check finds placements by these ids, so they must
        // stay unique. A missing demand means one copy.
        for (int k = 0; k < item.value("demand").toInt(1); ++k) {
            piece.id = id++;
            out.request.pieces.push_back(piece);
            out.itemArea += piece.area;
        }
    }
    out.request.width = out.width;
    // The layout is written with 9 significant digits.
    out.request.writtenDigits = 9;
    // A width above zero is needed later, where the utilisation divides by it.
    return out.width > 0.0 && !out.request.pieces.empty();
}

// A coordinate as a writer with 9 significant digits leaves it, read back.
double written(double v)
{
    // For example, 1234.567891234 becomes 1234.56789. The buffer has room for the sign, nine
    // digits, the point and an exponent.
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return std::strtod(text, nullptr);
}

// overlaps counts pairs of pieces, while outside and unplaced count pieces, a piece with several
// points outside counting once.
struct Verdict
{
    double utilisation = 0.0; // %, of the written coordinates
    double length = 0.0;
    int overlaps = 0;
    int outside = 0;
    int unplaced = 0;
};

// The layout as written (9 significant digits), checked pair by pair by
// Clipper's exact intersection: any shared area is an overlap.
Verdict verify(const Instance &in, const nesting::NestingResult &result, const std::string &svgPath)
{
    Verdict v;
    // The three lists grow together and hold placed pieces only, so one index serves all three but
    // is not a piece id.
    std::vector<std::vector<std::pair<double, double>>> rings;
    std::vector<ClipperLib::Path> paths;
    std::vector<ClipperLib::IntRect> boxes;
    for (const nesting::NestPiece &piece : in.request.pieces) {
        const auto it = result.placements.find(piece.id);
        if (it == result.placements.end()) {
            ++v.unplaced;
            continue;
        }
        // Written as degrees, as the instances give them: quarter turns exact.
        const double degrees = it->second.rotation * 180.0 / kPi;
        double c = std::cos(it->second.rotation), s = std::sin(it->second.rotation);
        // In floating point the cosine of a quarter turn is about 6e-17, not 0, which would tilt
        // straight edges slightly. Near multiples of 90 degrees the exact values are used instead;
        // the mask also folds negative turns, so -90 gives q = 3, with c = 0 and s = -1.
        if (std::fabs(degrees / 90.0 - std::round(degrees / 90.0)) < 1e-9) {
            const int q = int(std::lround(degrees / 90.0)) & 3;
            c = q == 0 ? 1.0 : q == 2 ? -1.0 : 0.0;
            s = q == 1 ? 1.0 : q == 3 ? -1.0 : 0.0;
        }
        std::vector<std::pair<double, double>> ring;
        ClipperLib::Path path;
        for (const nesting::NestPoint &p : piece.outline) {
            // The piece is turned about the origin first, then moved, and only the final
            // coordinate is rounded. The drawing and the overlap check both use this rounded
            // point.
            const double x = written(p.x * c - p.y * s + it->second.x), y = written(p.x * s + p.y * c + it->second.y);
            ring.emplace_back(x, y);
            path.emplace_back(std::llround(x * kCheckScale), std::llround(y * kCheckScale));
            // The length is measured from x = 0, so a gap before the first piece counts as used
            // material.
            v.length = std::max(v.length, x);
        }
        bool out = false;
        // There is no upper limit on x, since the strip is open at that end and its length is the
        // result. Points exactly on an edge are inside.
        for (const auto &p : ring)
            out = out || p.first < 0.0 || p.second < 0.0 || p.second > in.width;
        v.outside += out ? 1 : 0;
        ClipperLib::IntRect b{path[0].X, path[0].Y, path[0].X, path[0].Y};
        for (const ClipperLib::IntPoint &p : path) {
            b.left = std::min(b.left, p.X);
            b.right = std::max(b.right, p.X);
            b.top = std::min(b.top, p.Y);
            b.bottom = std::max(b.bottom, p.Y);
        }
        rings.push_back(std::move(ring));
        paths.push_back(std::move(path));
        boxes.push_back(b);
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            const ClipperLib::IntRect &a = boxes[i], &b = boxes[j];
            // Boxes that only touch are skipped as well, since such pieces can share an edge but
            // no area. This spares the costly intersection for pieces lying apart.
            if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
                continue;
            ClipperLib::Clipper clip;
            clip.AddPath(paths[i], ClipperLib::ptSubject, true);
            clip.AddPath(paths[j], ClipperLib::ptClip, true);
            ClipperLib::Paths common;
            clip.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            double area = 0.0;
            for (const ClipperLib::Path &p : common)
                area += std::fabs(ClipperLib::Area(p));
            // There is no tolerance here, as the coordinates were already rounded the way a writer
            // leaves them.
            if (area > 0.0)
                ++v.overlaps;
        }
    // For example, pieces of area 45 on a width of 10 and a length of 5 give 100 * 45 / 50 = 90 %.
    v.utilisation = v.length > 0.0 ? 100.0 * in.itemArea / (in.width * v.length) : 0.0;
    if (!svgPath.empty()) {
        std::ofstream svg(svgPath);
        // The longer side becomes 1000 pixels. Points are shifted by 1 to leave room for the
        // border, and y is flipped below because it points down in SVG.
        const double scale = 1000.0 / std::max(v.length, in.width);
        svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << v.length * scale + 2 << "' height='" << in.width * scale + 2
            << "'>\n<rect x='1' y='1' width='" << v.length * scale << "' height='" << in.width * scale
            << "' fill='none' stroke='black'/>\n";
        for (const auto &ring : rings) {
            svg << "<polygon fill='#9cf' stroke='#036' stroke-width='0.5' points='";
            for (const auto &p : ring)
                svg << 1 + p.first * scale << ',' << 1 + (in.width - p.second) * scale << ' ';
            svg << "'/>\n";
        }
        svg << "</svg>\n";
    }
    return v;
}

// The utilisation over time as a small SVG chart beside its CSV.
void writeTracePlot(const std::vector<std::pair<double, double>> &trace, double seconds, double record, const std::string &path,
                    const std::string &title)
{
    // The scale and the first step below read the front of the trace, so it must hold an entry.
    if (trace.empty())
        return;
    // The axis starts at the multiple of 5 at or below the lower of first value and record: 73.2
    // and 88 give 70.
    const double lo = std::floor(std::min(trace.front().second, record) / 5.0) * 5.0, hi = 100.0;
    const double w = 600, h = 300, left = 50, bottom = 30;
    // Time 0 falls at x = 50 and the end of the run at 590; in the next line lo falls at y = 270
    // and 100 % at 20.
    auto X = [&](double t) { return left + (w - left - 10) * t / seconds; };
    auto Y = [&](double u) { return h - bottom - (h - bottom - 20) * (u - lo) / (hi - lo); };
    std::ofstream svg(path);
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "' font-family='sans-serif' font-size='11'>\n"
        << "<rect width='100%' height='100%' fill='white'/>\n<text x='" << left << "' y='14'>" << title << "</text>\n";
    for (double u = lo; u <= hi + 1e-9; u += 5.0)
        svg << "<line x1='" << left << "' x2='" << w - 10 << "' y1='" << Y(u) << "' y2='" << Y(u) << "' stroke='#ddd'/><text x='5' y='"
            << Y(u) + 4 << "'>" << u << " %</text>\n";
    for (int s = 0; s <= 10; ++s)
        svg << "<text x='" << X(seconds * s / 10) - 8 << "' y='" << h - 10 << "'>" << seconds * s / 10 << " s</text>\n";
    svg << "<line x1='" << left << "' x2='" << w - 10 << "' y1='" << Y(record) << "' y2='" << Y(record)
        << "' stroke='red' stroke-dasharray='4'/>\n<polyline fill='none' stroke='#036' stroke-width='1.5' points='";
    double last = trace.front().second;
    // Each entry adds two points, one at the old value and one at the new, both at the same time.
    // This draws steps, as a layout holds until a better one replaces it; the last value is then
    // carried on to the end of the run.
    for (const auto &p : trace) {
        svg << X(p.first) << ',' << Y(last) << ' ' << X(p.first) << ',' << Y(p.second) << ' ';
        last = p.second;
    }
    svg << X(seconds) << ',' << Y(last) << "'/>\n</svg>\n";
}

} // namespace

int runEsicup(const std::string &dir, double seconds, int runs, const std::string &outDir, int threads)
{
    QDir().mkpath(QString::fromStdString(outDir));
    const QString folder = QString::fromStdString(dir);
    const std::map<std::string, double> records = readRecords(folder);
    const QStringList files = QDir(folder).entryList({"*.json"}, QDir::Files, QDir::Name);
    const unsigned usable = nesting::NestingEngine::usableCores();
    // This count is for the heading and the file names; the request below gets threads as it was
    // passed.
    const unsigned cores = threads > 0 ? unsigned(threads) : usable;
    std::printf("ESICUP instances in %s, %.0f s each, %d run(s) (median shown), %u threads on %u usable cores of %u; load %s; output in %s\n",
                dir.c_str(), seconds, runs, cores, usable, std::thread::hardware_concurrency(), loadAverage().c_str(), outDir.c_str());
    std::printf("%-9s %6s %8s %8s %7s %10s %9s %8s %7s %9s %9s %8s %8s %7s %7s %9s %11s\n", "instance", "items", "util %", "record", "gap",
                "length", "overlaps", "outside", "placed", "first s", "last s", "tries", "refused", "sep/s", "short", "moves/s",
                "load");
    std::printf("seed %llu (NEST_SEED)\n", (unsigned long long)benchSeed());
    double gapSum = 0.0, worstGap = 0.0;
    int counted = 0;
    for (const QString &file : files) {
        Instance in;
        if (!readInstance(folder + "/" + file, in)) {
            std::printf("%s: unreadable\n", file.toUtf8().constData());
            continue;
        }
        const auto rec = records.find(in.name);
        const double record = rec == records.end() ? 0.0 : rec->second;
        std::vector<double> utils;
        std::vector<std::string> rows;
        for (int run = 0; run < std::max(1, runs); ++run) {
            nesting::NestingRequest request = in.request;
            request.budgetSeconds = seconds;
            request.threads = threads;
            request.seed = benchSeed();
            const std::string loadBefore = loadAverage();
            nesting::NestingEngine engine;
            const auto t0 = Clock::now();
            if (!engine.start(request)) {
                std::printf("%-9s refused\n", in.name.c_str());
                break;
            }
            std::vector<std::pair<double, double>> trace;
            // Serial 0 stands for no layout seen yet, so an entry is made only once the serial
            // changes.
            std::uint64_t seen = 0;
            // The wait ends 0.02 s before the budget, at 29.98 s for 30. With a poll every 5 ms,
            // layouts found between two polls appear as one entry, timed when it was noticed.
            const auto end = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds - 0.02));
            while (Clock::now() < end) {
                const std::uint64_t serial = engine.bestSerial();
                if (serial != seen) {
                    seen = serial;
                    trace.emplace_back(std::chrono::duration<double>(Clock::now() - t0).count(),
                                       100.0 * engine.best().efficiency);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            engine.stop();
            // Picks up a layout found after the last poll, as otherwise the trace could end below
            // the result that is checked.
            if (engine.bestSerial() != seen)
                trace.emplace_back(std::chrono::duration<double>(Clock::now() - t0).count(), 100.0 * engine.best().efficiency);
            const nesting::NestingResult best = engine.best();
            char stem[256];
            // The stem carries instance, seconds, threads and run, such as out/abc-60s-8c-run1, so
            // repeating the same settings replaces the earlier files.
            std::snprintf(stem, sizeof stem, "%s/%s-%.0fs-%uc-run%d", outDir.c_str(), in.name.c_str(), seconds, cores, run + 1);
            const Verdict v = verify(in, best, std::string(stem) + ".svg");
            {
                std::ofstream csv(std::string(stem) + ".csv");
                csv << "seconds,utilisation_percent\n";
                for (const auto &p : trace)
                    csv << p.first << ',' << p.second << '\n';
            }
            writeTracePlot(trace, seconds, record, std::string(stem) + "-trace.svg",
                           in.name + ", utilisation over time (record dashed)");
            // The shortening's pace: separations tried and pieces moved a
            // second of the run, and the shorter layouts they gave.
            const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            char row[320];
            // The gap is positive while the layout is behind the record. A run without a layout
            // shows -1 for its first and last time, and the load is given as before-after.
            std::snprintf(row, sizeof row, "%-9s %6zu %8.2f %8.2f %7.2f %10.4f %9d %8d %7zu %9.2f %9.2f %8llu %8llu %7.1f %7llu %9.0f %5s-%-5s",
                          in.name.c_str(), in.request.pieces.size(), v.utilisation, record, record - v.utilisation, v.length,
                          v.overlaps, v.outside, best.placements.size(), trace.empty() ? -1.0 : trace.front().first,
                          trace.empty() ? -1.0 : trace.back().first, (unsigned long long)engine.evaluations(),
                          (unsigned long long)engine.refusedLayouts(), double(engine.separations()) / wall,
                          (unsigned long long)engine.shortenings(), double(engine.pieceMoves()) / wall, loadBefore.c_str(),
                          loadAverage().c_str());
            rows.push_back(row);
            utils.push_back(v.utilisation);
            if (runs > 1)
                std::printf("  run %d: %s\n", run + 1, row);
        }
        // Nothing was measured if the engine refused the request, and the median below needs at
        // least one run.
        if (utils.empty())
            continue;
        std::vector<std::size_t> idx(utils.size());
        for (std::size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        // Indices are sorted, not the values, so that the printed row can still be found for the
        // chosen run.
        std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return utils[a] < utils[b]; });
        // The row is one layout: with an even number of runs the lower middle one,
        // and the median utilisation (the mean of the two middle runs) beside it.
        const std::size_t lower = idx[(idx.size() - 1) / 2];
        // For runs of 80, 82, 84 and 90 the row shown is that of 82, and the median is (82 + 84) /
        // 2 = 83.
        const double median = idx.size() % 2 ? utils[lower] : (utils[lower] + utils[idx[idx.size() / 2]]) / 2;
        std::printf("%s\n", rows[lower].c_str());
        if (idx.size() % 2 == 0)
            std::printf("  (the lower middle of %zu runs; median utilisation %.2f, the mean of the two middle runs)\n",
                        idx.size(), median);
        gapSum += record - median;
        // Starts from 0, so an instance that beats its record leaves the largest gap alone, though
        // it lowers the mean.
        worstGap = std::max(worstGap, record - median);
        ++counted;
    }
    if (counted > 0)
        std::printf("mean gap to the records %.2f points, largest %.2f; load at the end %s\n", gapSum / counted, worstGap,
                    loadAverage().c_str());
    return 0;
}
