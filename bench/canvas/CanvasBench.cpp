// The canvas with a drawing of many paths, each figure side by side with Qt's
// QSvgRenderer doing the same on the same file. Every measured side runs in a
// fresh child process: nothing is warmed, and its peak memory is its own.
//
//   bench_canvas [count|scale] [runs]
//   bench_canvas growth [rounds]
//   bench_canvas write grid|stars count file.svg
//
// count: paths in the drawing (default 100,000); "scale" measures 10,000, 100,000
// and 1,000,000. runs: child runs of every figure, the median kept (default 3).
// Two drawings: a grid of closed outlines apart from one another, and a drawing of
// overlapping stars with curved points. Each is measured twice, both sides on the
// same heap: the C library's heap on huge pages, then on ordinary pages.
// growth: the read, scene build, attach and close alone at the three sizes, in turn, rounds
// times (default 5), the median processor time of each kept (every round's printed
// too), and of its parts outside and inside the kernel (the kernel's is mostly
// fresh pages; the page faults of each part are counted beside); each round ours as
// the program starts, ours with its memory pre-touched (the C library's heap, and
// the chunks of the model's pool reserved), and Qt's load pre-touched the same way.
//
// Figures:
// - open to the first complete paint: from the file's bytes until the canvas has
//   painted the whole drawing at fit-to-contents (Qt: load the file and render it
//   into an image of the canvas's size), with each process's processor time beside;
//   "usable" is when the first repaint returned;
// - the child "ours-paint" alone (not in the tables): the whole view painted anew on
//   one thread after the open, the processor time per shape;
// - read and scene build apart: the drawing read with no scene bound, then the scene
//   built from it on its own;
// - zoomed in on a tenth of the drawing: 30 wheel notches in and out, each repaint
//   after a notch timed on its own, and the repaints that sharpen the squares between
//   notches (Qt: rendering the same view after each notch);
// - a click selection, a band selection of 10,000 shapes, each mouse move of their
//   drag with its repaint, the drop and its undo (through the view, as the program
//   undoes: both post the overlap check);
// - after the open, the band selection, the drop and the undo the event loop runs
//   until it is quiet (no event for a while and no pooled thread busy): the longest
//   single event is the freeze a user feels, and the time from the step's start to
//   the end of its last event is when the window is settled;
// - the steps run with the autosave timer at 1 s and the program's cipher, the
//   copies written into a temporary folder: a copy of the changed drawing is taken
//   while the drop and the undo settle, and its cost shows as their longest event.
#include "bench/support/PathCounts.h"
#include "bench/support/PeakMemory.h"
#include "bench/support/PretouchedHeap.h"
#include "bench/support/ProcessorTime.h"
#include "app/CSVGScene.h"
#include "app/AutoSaveStore.h"
#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "app/CanvasTileCache.h"
#include "edit/CSVGIntersectionCheck.h"
#include "nesting/online/BlowfishCtr.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/HeapHugePages.h"
#include "svg/context/SmallBlockPool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <malloc.h>
#include <sched.h>
#include <time.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 1000;
constexpr double kPitch = 15.0;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 900;
constexpr int kNotches = 30;
constexpr int kDragMoves = 20;

double pageHeight(int count)
{
    return ((count + kColumns - 1) / kColumns) * kPitch + 20;
}

class BenchHost : public CanvasHost
{
public:
    explicit BenchHost(int count) : m_height(pageHeight(count)) {}
    CSVGRect canvasRect() const override { return CSVGRect(0, 0, kColumns * kPitch, m_height); }
    void updateSizeFields(double, double) override {}
    void showCoordinates(const QPointF &) override {}
    void updateActions() override {}

private:
    double m_height;
};

// The svg start tag of a drawing of count shapes on the grid, in millimetres.
void appendPageStart(QByteArray &svg, int count)
{
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, "<svg width=\"%gmm\" height=\"%gmm\" viewBox=\"0 0 %g %g\">\n",
                                kColumns * kPitch, pageHeight(count), kColumns * kPitch, pageHeight(count));
    svg.append(buf, n);
}

// Closed outlines of lines and curves, 10 mm wide, on a 15 mm grid over the page.
QByteArray gridDrawing(int count)
{
    QByteArray svg;
    svg.reserve(count * 110 + 200);
    char buf[256];
    appendPageStart(svg, count);
    for (int i = 0; i < count; ++i) {
        const double x = (i % kColumns) * kPitch + 2, y = (i / kColumns) * kPitch + 2;
        const int n = std::snprintf(buf, sizeof buf,
                          " <path id=\"p%d\" fill=\"#FFFFFF\" stroke=\"#000000\" d=\"M%g %gL%g %gC%g %g %g %g %g %g"
                          "L%g %gZ\"/>\n",
                          i, x, y, x + 7, y, x + 10, y, x + 10, y + 5, x + 7, y + 5, x, y + 10);
        svg.append(buf, n);
    }
    svg += "</svg>\n";
    return svg;
}

// Stars of 8 points, each point a curve, reaching 12 mm from their centres on the
// same 15 mm grid: every star overlaps its neighbours, and each outline is many
// times the grid's.
QByteArray starDrawing(int count)
{
    QByteArray svg;
    svg.reserve(count * 700 + 200);
    char buf[1024];
    appendPageStart(svg, count);
    int n = 0;
    constexpr int kPoints = 8;
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < count; ++i) {
        const double cx = (i % kColumns) * kPitch + 7.5, cy = (i / kColumns) * kPitch + 7.5;
        // A turn per star, so that neighbours cross at different angles.
        const double turn = (i % 7) * 0.13;
        const double outer = 12.0 - (i % 3), inner = 4.0;
        QByteArray d;
        for (int k = 0; k < kPoints; ++k) {
            const double a = turn + 2 * kPi * k / kPoints, b = a + kPi / kPoints, c = a + 2 * kPi / kPoints;
            const double ix = cx + inner * std::cos(a), iy = cy + inner * std::sin(a);
            const double ox = cx + outer * std::cos(b), oy = cy + outer * std::sin(b);
            const double jx = cx + inner * std::cos(c), jy = cy + inner * std::sin(c);
            if (k == 0)
                n = std::snprintf(buf, sizeof buf, "M%.3f %.3f", ix, iy), d.append(buf, n);
            n = std::snprintf(buf, sizeof buf, "C%.3f %.3f %.3f %.3f %.3f %.3fQ%.3f %.3f %.3f %.3f",
                              ix + (ox - ix) * 0.3, iy + (oy - iy) * 0.6, ox - 1.0, oy + 1.0, ox, oy,
                              (ox + jx) / 2 + 1.0, (oy + jy) / 2 - 1.0, jx, jy);
            d.append(buf, n);
        }
        d.append('Z');
        n = std::snprintf(buf, sizeof buf, " <path id=\"p%d\" fill=\"#FFFFFF\" stroke=\"#000000\" d=\"", i);
        svg.append(buf, n);
        svg += d;
        svg += "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

QByteArray drawing(const std::string &kind, int count)
{
    return kind == "stars" ? starDrawing(count) : gridDrawing(count);
}

// The resident size now, in kilobytes.
long residentKilobytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

void put(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

double processCpuMs()
{
    return 1e3 * processCpuSeconds();
}

double threadCpuMs()
{
    return 1e3 * threadCpuSeconds();
}

// The part of it spent in the kernel, mostly giving the process fresh pages:
// what that costs is the machine's, not the drawing's.
double threadKernelMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// Times every event the application delivers from its loop (the outermost
// delivery only: an event sent while another is handled is part of it).
class TimingApplication : public QApplication
{
public:
    TimingApplication(int &argc, char **argv) : QApplication(argc, argv) { m_clock.start(); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_recording || m_depth > 0) {
            ++m_depth;
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        ++m_depth;
        const qint64 start = m_clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        const qint64 end = m_clock.nsecsElapsed();
        --m_depth;
        if (end - start > m_longest) {
            m_longest = end - start;
            m_longestCpuMs = threadCpuMs() - cpu;
            m_longestWhat = std::string(receiver->metaObject()->className()) + " event " +
                            std::to_string(int(event->type()));
            if (!receiver->objectName().isEmpty())
                m_longestWhat += " (" + receiver->objectName().toStdString() + ")";
        }
        // BENCH_CANVAS_LONG=ms: every event longer than that, to find what holds the window.
        static const double longMs = qEnvironmentVariableIntValue("BENCH_CANVAS_LONG");
        if (longMs > 0 && (end - start) / 1e6 > longMs)
            std::fprintf(stderr, "event of %.1f ms (%.1f ms of the window's processor time): %s event %d\n",
                         (end - start) / 1e6, threadCpuMs() - cpu, receiver->metaObject()->className(),
                         int(event->type()));
        m_lastEnd = end;
        ++m_events;
        return done;
    }

    void record(bool on)
    {
        m_recording = on;
        m_longest = 0;
        m_longestWhat.clear();
        m_events = 0;
        m_lastEnd = m_clock.nsecsElapsed();
    }
    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 longest() const { return m_longest; }
    // The window's thread's own processor time in the longest event.
    double longestCpuMs() const { return m_longestCpuMs; }
    const std::string &longestWhat() const { return m_longestWhat; }
    qint64 lastEnd() const { return m_lastEnd; }
    long long events() const { return m_events; }

private:
    QElapsedTimer m_clock;
    bool m_recording = false;
    int m_depth = 0;
    qint64 m_longest = 0;
    double m_longestCpuMs = 0;
    std::string m_longestWhat;
    qint64 m_lastEnd = 0;
    long long m_events = 0;
};

TimingApplication *timing()
{
    return static_cast<TimingApplication *>(QCoreApplication::instance());
}

// Runs the event loop until it is quiet: no event delivered for 300 ms, no overlap
// check of the document still to publish, no copy of it under way and no pooled
// thread at work (work sent off the window's thread reports back through an event).
// Puts the longest single event and the time from stepStart (the timing clock's)
// to the end of the last event or step. Gives up after two minutes.
void settle(CSVGView &view, const std::string &step, qint64 stepStart)
{
    const CSVGDocument &doc = view.document();
    constexpr qint64 kQuietNs = 300 * 1000 * 1000LL, kGiveUpNs = 120 * 1000 * 1000 * 1000LL;
    TimingApplication *app = timing();
    const qint64 begin = app->now();
    app->record(true);
    const qint64 stepEnd = app->now();
    long long seen = -1;
    qint64 lastChange = app->now();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 t = app->now();
        if (app->events() != seen || CSVGIntersectionCheck::isCheckPending(&doc) || view.isAutosaveUnderWay() ||
            QThreadPool::globalInstance()->activeThreadCount() > 0) {
            seen = app->events();
            lastChange = t;
        } else if (t - lastChange >= kQuietNs) {
            break;
        }
        if (t - begin > kGiveUpNs) {
            std::fprintf(stderr, "%s: not quiet after two minutes\n", step.c_str());
            break;
        }
        QThread::msleep(1);
    }
    put((step + "_longest_event_ms").c_str(), app->longest() / 1e6);
    put((step + "_quiet_ms").c_str(), (std::max(app->lastEnd(), stepEnd) - stepStart) / 1e6);
    put((step + "_events").c_str(), double(app->events()));
    // Which event it was, to find what holds the window.
    if (qEnvironmentVariableIsSet("BENCH_CANVAS_WHY"))
        std::fprintf(stderr, "longest event after %s: %.1f ms (%.1f ms of the window's processor time), %s\n",
                     step.c_str(), app->longest() / 1e6, app->longestCpuMs(), app->longestWhat().c_str());
    app->record(false);
}

// The processor time of the last repaint: on a loaded machine the wall time
// holds the waits for a core.
double lastRepaintCpuMs = 0;

double repaintMs(CSVGView &view)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpuMs();
    view.viewport()->repaint();
    lastRepaintCpuMs = threadCpuMs() - cpu;
    return ms(t);
}

// Repaints until every square in view is sharp; each repaint is one the event loop
// would make while the user goes on. Returns the repaints' times (and processor times).
std::vector<double> sharpen(CSVGView &view, std::vector<double> *cpu = nullptr)
{
    std::vector<double> times;
    while (view.tileCache()->pendingTiles() > 0) {
        times.push_back(repaintMs(view));
        if (cpu)
            cpu->push_back(lastRepaintCpuMs);
    }
    return times;
}

void mouse(CSVGView &view, QEvent::Type type, const QPointF &scenePoint, Qt::MouseButtons held)
{
    const QPoint p = view.mapFromScene(scenePoint);
    QMouseEvent e(type, p, view.viewport()->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
}

void wheel(CSVGView &view, int notches)
{
    const QPoint p = view.viewport()->rect().center();
    QWheelEvent e(QPointF(p), QPointF(view.viewport()->mapToGlobal(p)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &e);
}

// An even count's median is the mean of the two middle values.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

double worst(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The views of the zoom notches: a tenth of the page's width about its middle,
// then 15 notches in and 15 out, as scene rectangles of the viewport.
std::vector<QRectF> notchViews(int count)
{
    std::vector<QRectF> views;
    const QPointF centre(kColumns * kPitch / 2, pageHeight(count) / 2);
    double width = kColumns * kPitch / 10;
    for (int i = 0; i <= kNotches; ++i) {
        const double height = width * kViewHeight / kViewWidth;
        views.push_back(QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height));
        width = i < kNotches / 2 ? width / CSVGView::kWheelZoomIn : width / CSVGView::kWheelZoomOut;
    }
    return views;
}

// BENCH_CANVAS_TIMELINE=1: the open's moments on stderr, each with every thread's
// processor time so far (ms) and its page faults so far, to see which parts keep one
// core busy and the other idle, and which thread pays for fresh pages.
class OpenTimeline
{
public:
    OpenTimeline() : m_on(qEnvironmentVariableIsSet("BENCH_CANVAS_TIMELINE")) { m_clock.start(); }
    bool on() const { return m_on; }
    void mark(const char *what)
    {
        if (!m_on)
            return;
        std::string line;
        char buf[96];
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The monotonic clock too, to cut a profile (perf record -k CLOCK_MONOTONIC) at these moments.
        std::snprintf(buf, sizeof buf, "timeline %8.1f ms  %-22s (%ld.%06ld)", ms(m_clock), what, long(now.tv_sec),
                      long(now.tv_nsec / 1000));
        line += buf;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(tasks.filePath(tid + QStringLiteral("/schedstat")));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const double cpu = f.readAll().split(' ').value(0).toDouble() / 1e6;
            if (cpu < 1)
                continue;
            // The thread's minor page faults so far: field 10 of its stat, after the name's ')'.
            long faults = 0;
            QFile st(tasks.filePath(tid + QStringLiteral("/stat")));
            if (st.open(QIODevice::ReadOnly)) {
                const QByteArray text = st.readAll();
                const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                faults = fields.value(7).toLong();
            }
            std::snprintf(buf, sizeof buf, " %s:%.0f/%ldf", tid.toLatin1().constData(), cpu, faults);
            line += buf;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }

private:
    bool m_on;
    QElapsedTimer m_clock;
};

int ourOpen(const QString &path, int count)
{
    BenchHost host(count);
    auto view = std::make_unique<CSVGView>(&host);
    view->resize(kViewWidth, kViewHeight);
    view->show();
    QApplication::processEvents();
    OpenTimeline timeline;
    if (timeline.on()) {
        CSVGDocument *doc = &view->document();
        QObject::connect(doc, &CSVGDocument::readingStarted, [&timeline] { timeline.mark("read starts"); });
        // The last selection change of a read is just before its change, which builds the scene.
        QObject::connect(doc, &CSVGDocument::selectionChanged, [&timeline] { timeline.mark("selection (read end)"); });
        QObject::connect(doc, &CSVGElement::changed, [&timeline] { timeline.mark("scene built"); });
    }
    QElapsedTimer t;
    t.start();
    const qint64 stepStart = timing()->now();
    const double cpu = processCpuMs();
    timeline.mark("open starts");
    if (!view->openFile(path))
        return 2;
    const double opened = ms(t);
    timeline.mark("open returned");
    view->viewport()->repaint();
    const double usable = ms(t);
    timeline.mark("first repaint");
    while (view->tileCache()->pendingTiles() > 0) {
        view->viewport()->repaint();
        timeline.mark("repaint");
    }
    const double complete = ms(t);
    timeline.mark("last square");
    put("complete_cpu_ms", processCpuMs() - cpu);
    put("open_ms", opened);
    put("usable_ms", usable);
    put("complete_ms", complete);
    put("open_peak_kb", peakKilobytes());
    // What the open left queued runs now, as the event loop would run it.
    settle(*view, "open", stepStart);
    put("idle_peak_kb", peakKilobytes());
    put("idle_rss_kb", residentKilobytes());
    // Closing the drawing: the view, its scene and the document go.
    t.restart();
    view.reset();
    put("close_ms", ms(t));
    return 0;
}

// The whole view painted again on this thread alone, every square and shape anew, a
// few times after the open, by repaints as on the screen: the processor time per shape
// painted, the paint's own cost without the read or the helpers' waits (the median of
// the rounds).
int ourPaint(const QString &path, int count)
{
    BenchHost host(count);
    auto view = std::make_unique<CSVGView>(&host);
    view->resize(kViewWidth, kViewHeight);
    view->show();
    QApplication::processEvents();
    if (!view->openFile(path))
        return 2;
    view->viewport()->repaint();
    sharpen(*view);
    CanvasTileCache *tiles = view->tileCache();
    tiles->setWorkers(nullptr);
    std::vector<double> perShape, wall;
    int shapes = 0;
    for (int r = 0; r < 5; ++r) {
        tiles->invalidateAll();
        const int before = tiles->shapesPainted();
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        view->viewport()->repaint();
        sharpen(*view);
        const double spent = threadCpuMs() - cpu;
        wall.push_back(ms(t));
        shapes = tiles->shapesPainted() - before;
        perShape.push_back(shapes > 0 ? spent * 1000 / shapes : 0);
    }
    put("paint_shapes", shapes);
    put("paint_us_per_shape", median(perShape));
    put("paint_whole_ms", median(wall));
    return 0;
}

int qtOpen(const QString &path)
{
    QElapsedTimer t;
    t.start();
    const double cpu = processCpuMs();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return 2;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    put("complete_ms", ms(t));
    put("complete_cpu_ms", processCpuMs() - cpu);
    put("open_peak_kb", peakKilobytes());
    return 0;
}

int ourSteps(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QString text = QString::fromUtf8(file.readAll());
    // Autosave as the program does it, at a short interval, into a folder of our own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const QByteArray key = CSVGContext::instance().localCipherKey();
    AutoSaveStore::installCipher([key](const QByteArray &data) { return BlowfishCtr::crypt(data, key); });
    CSVGContext::instance().setUserSettings(QJsonObject{{"AutoSaveInterval", 1}});
    BenchHost host(count);
    CSVGView view(&host);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QApplication::processEvents();
    CSVGDocument &doc = view.document();
    CSVGScene *scene = view.svgScene();

    // The drawing read with no scene bound, then the scene built on its own.
    scene->setDocument(nullptr);
    QElapsedTimer t;
    t.start();
    doc.loadFromText(text, false);
    put("read_ms", ms(t));
    t.restart();
    scene->setDocument(&doc);
    // Items made detached join the scene later, in batches: the build counts them in.
    scene->attachItems();
    put("scene_ms", ms(t));
    put("scene_items", scene->itemMap().size());
    view.fitToContents();
    sharpen(view);
    settle(view, "load", timing()->now());

    // Zoomed in on a tenth, then each notch alone.
    const std::vector<QRectF> views = notchViews(count);
    view.setTransform(QTransform::fromScale(kViewWidth / views[0].width(), kViewWidth / views[0].width()));
    view.centerOn(views[0].center());
    put("tenth_first_ms", repaintMs(view));
    sharpen(view);
    std::vector<double> notch, between, notchCpu, betweenCpu;
    for (int i = 0; i < kNotches; ++i) {
        wheel(view, i < kNotches / 2 ? 1 : -1);
        notch.push_back(repaintMs(view));
        notchCpu.push_back(lastRepaintCpuMs);
        for (double d : sharpen(view, &betweenCpu))
            between.push_back(d);
    }
    put("notch_median_ms", median(notch));
    put("notch_worst_ms", worst(notch));
    put("notch_cpu_median_ms", median(notchCpu));
    put("notch_cpu_worst_ms", worst(notchCpu));
    put("sharpen_median_ms", median(between));
    put("sharpen_worst_ms", worst(between));
    put("sharpen_cpu_median_ms", median(betweenCpu));
    put("sharpen_cpu_worst_ms", worst(betweenCpu));
    put("sharpen_repaints", between.size());
    // Pans by a fifth of the viewport, each repaint alone.
    std::vector<double> pan, panCpu;
    for (int i = 0; i < 10; ++i) {
        view.centerOn(view.mapToScene(view.viewport()->rect().center() + QPoint(kViewWidth / 5, 0)));
        pan.push_back(repaintMs(view));
        panCpu.push_back(lastRepaintCpuMs);
        sharpen(view);
    }
    put("pan_median_ms", median(pan));
    put("pan_worst_ms", worst(pan));
    put("pan_cpu_median_ms", median(panCpu));

    // Clicks on shapes with the selection tool, each selecting another one: one timed
    // event moves with the machine's load, so the median and the worst of 21 are kept.
    std::vector<double> clicks, clicksCpu;
    for (int i = 0; i <= 20; ++i) {
        const QPointF shape((490 + i) * kPitch + 5, std::min(50, count / kColumns / 2) * kPitch + 5);
        t.restart();
        const double cpu = threadCpuMs();
        mouse(view, QEvent::MouseButtonPress, shape, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, shape, Qt::NoButton);
        clicks.push_back(ms(t));
        clicksCpu.push_back(threadCpuMs() - cpu);
        if (qEnvironmentVariableIsSet("BENCH_CANVAS_CLICKS")) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "click %2d %.3f ms cpu %.3f ms (ends %ld.%06ld)\n", i, clicks.back(), clicksCpu.back(),
                         long(now.tv_sec), long(now.tv_nsec / 1000));
        }
        // What the event loop does between two clicks: the repaint of the change.
        view.viewport()->repaint();
    }
    put("click_ms", median(clicks));
    put("click_worst_ms", worst(clicks));
    put("click_cpu_ms", median(clicksCpu));
    put("click_cpu_worst_ms", worst(clicksCpu));
    put("click_selected", doc.selectedElements().size());

    // A band over 100 columns of 100 rows: 10,000 shapes, then their drag by 20 mm.
    view.setTransform(QTransform::fromScale(0.5, 0.5));
    view.centerOn(350 * kPitch, std::min(pageHeight(count), 100 * kPitch) / 2);
    view.viewport()->repaint();
    sharpen(view);
    doc.clearSelection();
    const int rows = std::min(100, (count + kColumns - 1) / kColumns);
    const QPointF from(300 * kPitch - 1, -5), to(400 * kPitch - 1, rows * kPitch);
    settle(view, "before_band", timing()->now());
    t.restart();
    qint64 stepStart = timing()->now();
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    put("band_ms", ms(t));
    put("band_selected", doc.selectedElements().size());
    view.viewport()->repaint();
    sharpen(view);
    settle(view, "band", stepStart);

    const QPointF grab(350 * kPitch + 5, (rows / 2) * kPitch + 5);
    mouse(view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    std::vector<double> moves, movesCpu;
    for (int i = 1; i <= kDragMoves; ++i) {
        t.restart();
        const double cpu = threadCpuMs();
        mouse(view, QEvent::MouseMove, grab + QPointF(i, 0), Qt::LeftButton);
        view.viewport()->repaint();
        moves.push_back(ms(t));
        movesCpu.push_back(threadCpuMs() - cpu);
    }
    put("drag_move_cpu_median_ms", median(movesCpu));
    put("drag_move_median_ms", median(moves));
    put("drag_move_worst_ms", worst(moves));
    put("drag_move_first_ms", moves.front());
    put("drag_move_cpu_worst_ms", worst(movesCpu));
    t.restart();
    stepStart = timing()->now();
    double cpu = threadCpuMs();
    mouse(view, QEvent::MouseButtonRelease, grab + QPointF(kDragMoves, 0), Qt::NoButton);
    view.viewport()->repaint();
    put("drop_ms", ms(t));
    put("drop_cpu_ms", threadCpuMs() - cpu);
    t.restart();
    sharpen(view);
    put("drop_sharp_ms", ms(t));
    settle(view, "drop", stepStart);
    t.restart();
    stepStart = timing()->now();
    cpu = threadCpuMs();
    // As the program undoes: the view posts the overlap check after it.
    view.OnUndo();
    view.viewport()->repaint();
    put("undo_ms", ms(t));
    put("undo_cpu_ms", threadCpuMs() - cpu);
    t.restart();
    sharpen(view);
    put("undo_sharp_ms", ms(t));
    settle(view, "undo", stepStart);
    put("steps_peak_kb", peakKilobytes());
    return 0;
}

// Resident memory and the C library's heap in use now, in kilobytes: what a step
// keeps, not what it passed through (the model's pool is outside that heap but
// resident).
void putHeld(const char *prefix)
{
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%s_resident_kb %ld\n%s_heap_kb %zu\n", prefix, residentKilobytes(), prefix,
                (heap.uordblks + heap.hblkhd) / 1024);
}

// The model's pool: its chunks in use, and those reserved and not yet taken.
void putPool(const char *prefix)
{
    std::printf("%s_pool_chunks %zu\n%s_pool_reserved %zu\n", prefix, SmallBlockPool::modelPool().chunkCount(), prefix,
                SmallBlockPool::modelPool().reservedCount());
}

rusage processUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

void putFaults(const char *prefix)
{
    const rusage usage = processUsage();
    std::printf("%s_minor_faults %ld\n%s_major_faults %ld\n", prefix, usage.ru_minflt, prefix, usage.ru_majflt);
}

long minorFaults()
{
    return processUsage().ru_minflt;
}

// One part of a child's work: its wall time, its processor time and that
// time's split between the program and the kernel, from the part's start on;
// and the page faults of the whole process meanwhile (the split is sampled at
// the clock's ticks, the faults are counted).
class PartTimes
{
public:
    PartTimes() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = threadCpuMs();
        m_kernel = threadKernelMs();
        m_faults = minorFaults();
    }
    void put(const std::string &part) const
    {
        const double cpu = threadCpuMs() - m_cpu, kernel = threadKernelMs() - m_kernel;
        ::put((part + "_ms").c_str(), ms(m_wall));
        ::put((part + "_cpu_ms").c_str(), cpu);
        ::put((part + "_kernel_ms").c_str(), kernel);
        ::put((part + "_user_ms").c_str(), cpu - kernel);
        ::put((part + "_faults").c_str(), double(minorFaults() - m_faults));
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_kernel = 0;
    long m_faults = 0;
};

// The read with no scene bound, the scene build alone, the items joining the scene
// and the close, nothing else: the child to profile the parts that grow with the
// drawing.
int ourRead(const QString &path, int count)
{
    BenchHost host(count);
    auto view = std::make_unique<CSVGView>(&host);
    view->svgScene()->setDocument(nullptr);
    putFaults("start");
    PartTimes times;
    // From the file, as the program opens it: the text is read where it lies, not
    // held a second time as a wide string through the scene build.
    if (!view->document().openFile(path))
        return 2;
    times.put("read");
    put("read_peak_kb", peakKilobytes());
    putHeld("read");
    putPool("read");
    putFaults("read");
    times.restart();
    view->svgScene()->setDocument(&view->document());
    times.put("scene");
    put("scene_peak_kb", peakKilobytes());
    putHeld("scene");
    putPool("scene");
    putFaults("scene");
    times.restart();
    // The items of a large drawing join the scene from the event loop after the first
    // paint: all of them at once here.
    view->svgScene()->attachItems();
    times.put("attach");
    put("attach_peak_kb", peakKilobytes());
    putHeld("attach");
    putPool("attach");
    times.restart();
    view.reset();
    times.put("close");
    putFaults("close");
    return 0;
}

int qtSteps(const QString &path, int count)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return 2;
    QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> notch;
    for (const QRectF &r : notchViews(count)) {
        QElapsedTimer t;
        t.start();
        image.fill(Qt::white);
        renderer.setViewBox(r);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        notch.push_back(ms(t));
    }
    notch.erase(notch.begin());
    put("notch_median_ms", median(notch));
    put("notch_worst_ms", worst(notch));
    return 0;
}

// Qt's side of the growth: QSvgRenderer loading the file, then letting it go.
int qtRead(const QString &path)
{
    PartTimes times;
    auto renderer = std::make_unique<QSvgRenderer>(path);
    if (!renderer->isValid())
        return 2;
    times.put("load");
    put("load_peak_kb", peakKilobytes());
    times.restart();
    renderer.reset();
    times.put("unload");
    return 0;
}

// The memory a growth child pre-touches: more than either side's peak takes
// from the C library's heap (Qt's load about 1.6 kB a path), and for ours more
// than the model's pool holds with the scene built (0.7 kB a path at 1,000,000 paths).
constexpr std::size_t kPretouchHeapPerPath = 2048, kPretouchPoolPerPath = 1024, kPretouchBase = 64 << 20;

int runChild(const std::string &what, const QString &path, int count)
{
    if (qEnvironmentVariableIsSet("BENCH_CANVAS_PRETOUCH")) {
        // The pool's chunks are its own mappings, out of the heap's reach: the pool
        // maps and touches them itself, and takes them before mapping new ones.
        const std::size_t poolBytes =
            what.rfind("ours", 0) == 0 ? kPretouchBase + kPretouchPoolPerPath * std::size_t(count) : 0;
        pretouchMemory(kPretouchBase + kPretouchHeapPerPath * std::size_t(count), [poolBytes] {
            if (poolBytes > 0)
                SmallBlockPool::reserveForModel(poolBytes);
        });
    }
    if (what == "ours-open")
        return ourOpen(path, count);
    if (what == "qt-open")
        return qtOpen(path);
    if (what == "ours-steps")
        return ourSteps(path, count);
    if (what == "qt-steps")
        return qtSteps(path, count);
    if (what == "ours-read")
        return ourRead(path, count);
    if (what == "qt-read")
        return qtRead(path);
    if (what == "ours-paint")
        return ourPaint(path, count);
    return 3;
}

using Figures = std::map<std::string, double>;
using Samples = std::map<std::string, std::vector<double>>;

// Both sides' children run on the same heap: the C library's on huge pages, or on
// ordinary pages.
enum class Heap { Huge, Ordinary };

const char *heapName(Heap heap)
{
    return heap == Heap::Huge ? "huge pages" : "ordinary pages";
}

// One child run; its "key value" lines added to the samples. pretouched: the
// child makes its memory its own before the timed work (PretouchedHeap.h).
bool runOnce(const QString &self, const char *what, const QString &path, int count, Heap heap, Samples &into,
             bool pretouched = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GLIBC_TUNABLES"),
               heap == Heap::Huge ? QStringLiteral("glibc.malloc.hugetlb=1") : QStringLiteral("glibc.malloc.hugetlb=0"));
    if (pretouched)
        env.insert(QStringLiteral("BENCH_CANVAS_PRETOUCH"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("BENCH_CANVAS_PRETOUCH"));
    child.setProcessEnvironment(env);
    child.start(self, {QStringLiteral("--child"), QString::fromLatin1(what), path, QString::number(count)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed\n", what);
        return false;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() != 2)
            continue;
        into[f[0].toStdString()].push_back(f[1].toDouble());
    }
    return true;
}

// The median of each figure's runs.
Figures medians(const Samples &samples)
{
    Figures out;
    for (const auto &s : samples)
        out[s.first] = median(s.second);
    return out;
}

std::string joined(const std::vector<double> &values)
{
    std::string out;
    char buf[32];
    for (double v : values) {
        std::snprintf(buf, sizeof buf, "%s%.1f", out.empty() ? "" : " ", v);
        out += buf;
    }
    return out;
}

const std::vector<double> &runsOf(const Samples &samples, const char *key)
{
    static const std::vector<double> none;
    auto it = samples.find(key);
    return it == samples.end() ? none : it->second;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble();
}

// On a virtual machine whose kernel hands freed memory back to the host, a process
// taking more fresh memory than the kernel holds back pays the host for the rest:
// the figures of the largest drawing carry it, so the run says so.
void printMemoryReporting()
{
    if (!QFile::exists(QStringLiteral("/sys/module/page_reporting/parameters/page_reporting_order")))
        return;
    QFile waiting(QStringLiteral("/sys/module/page_reporting/parameters/max_waiting_mib"));
    if (waiting.open(QIODevice::ReadOnly))
        std::printf("freed memory goes back to the host (page reporting), at most %d MiB of it held back\n",
                    waiting.readAll().trimmed().toInt());
    else
        std::printf("freed memory goes back to the host (page reporting)\n");
}

int cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

double value(const Figures &f, const char *key)
{
    auto it = f.find(key);
    return it == f.end() ? -1 : it->second;
}

void row(const char *what, double ours, double peer, const char *goal, bool pass)
{
    char ratio[32] = "-";
    if (ours >= 0 && peer > 0)
        std::snprintf(ratio, sizeof ratio, "%.2f", ours / peer);
    std::printf("  %-44s %12.1f %12.1f %7s  %-22s %s\n", what, ours, peer, ratio, goal, pass ? "pass" : "FAIL");
}

void info(const char *what, double ours)
{
    std::printf("  %-44s %12.1f\n", what, ours);
}

bool writeDrawing(const QString &path, int count, const std::string &kind = "grid")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(drawing(kind, count)) >= 0;
}

void freezeRows(const Figures &ours, int count)
{
    const double goal = count >= 1000000 ? 100 : 50;
    const char *goalText = count >= 1000000 ? "<= 100" : "<= 50";
    for (const char *step : {"open", "band", "drop", "undo"}) {
        const double longest = value(ours, (std::string(step) + "_longest_event_ms").c_str());
        const std::string label = std::string("longest freeze after the ") + step;
        row(label.c_str(), longest, -1, goalText, longest >= 0 && longest <= goal);
        info("  until quiet, from the step's start", value(ours, (std::string(step) + "_quiet_ms").c_str()));
    }
}

bool measure(const QString &self, int count, int runs, const std::string &kind, Heap heap, Figures &oursOut,
             Figures &qtOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    if (!writeDrawing(path, count, kind))
        return false;

    std::printf("%s drawing, %d paths, both sides' heap on %s, median of %d runs, %d cores, load %.1f at the start\n",
                kind.c_str(), count, heapName(heap), runs, cores(), loadAverage());
    Samples oursRuns, qtRuns;
    // The two sides in turn, so that both meet the same load.
    for (int r = 0; r < runs; ++r) {
        if (!runOnce(self, "ours-open", path, count, heap, oursRuns) ||
            !runOnce(self, "qt-open", path, count, heap, qtRuns))
            return false;
    }
    for (int r = 0; r < runs; ++r) {
        if (!runOnce(self, "ours-steps", path, count, heap, oursRuns) ||
            !runOnce(self, "qt-steps", path, count, heap, qtRuns))
            return false;
    }
    oursOut = medians(oursRuns);
    qtOut = medians(qtRuns);
    const Figures &ours = oursOut, &qt = qtOut;

    std::printf("  %-44s %12s %12s %7s  %-22s %s\n", "figure (ms, kB)", "ours", "Qt", "ratio", "goal", "");
    const double complete = value(ours, "complete_ms"), qtComplete = value(qt, "complete_ms");
    row("open to the first complete paint", complete, qtComplete, "<= Qt", complete <= qtComplete);
    row("  its processor time (the process's)", value(ours, "complete_cpu_ms"), value(qt, "complete_cpu_ms"),
        "(shown)", true);
    std::printf("  %-44s ours %s; Qt %s\n", "  every run", joined(runsOf(oursRuns, "complete_ms")).c_str(),
                joined(runsOf(qtRuns, "complete_ms")).c_str());
    row("  usable (first repaint returned)", value(ours, "usable_ms"), qtComplete, "< complete",
        value(ours, "usable_ms") < complete);
    row("  peak memory of the open", value(ours, "open_peak_kb"), value(qt, "open_peak_kb"), "(shown)", true);
    info("  of it the read and scene build", value(ours, "open_ms"));
    info("  peak memory when idle after the open", value(ours, "idle_peak_kb"));
    info("  resident memory when idle after the open", value(ours, "idle_rss_kb"));
    info("closing the drawing (view, scene, document)", value(ours, "close_ms"));
    info("read, no scene bound", value(ours, "read_ms"));
    info("scene build alone", value(ours, "scene_ms"));
    const double nm = value(ours, "notch_median_ms"), nw = value(ours, "notch_worst_ms");
    row("zoom notch repaint, median of 30", nm, value(qt, "notch_median_ms"), "<= 16", nm <= 16);
    row("zoom notch repaint, worst of 30", nw, value(qt, "notch_worst_ms"), "<= 50", nw <= 50);
    info("  processor time, median", value(ours, "notch_cpu_median_ms"));
    info("  processor time, worst", value(ours, "notch_cpu_worst_ms"));
    const double sm = value(ours, "sharpen_median_ms"), sw = value(ours, "sharpen_worst_ms");
    row("  sharpening repaints, median", sm, -1, "<= 16", sm <= 16);
    row("  sharpening repaints, worst", sw, -1, "<= 50", sw <= 50);
    info("  sharpening repaints, count", value(ours, "sharpen_repaints"));
    info("  their processor time, median", value(ours, "sharpen_cpu_median_ms"));
    info("  their processor time, worst", value(ours, "sharpen_cpu_worst_ms"));
    info("first repaint zoomed in on a tenth", value(ours, "tenth_first_ms"));
    const double pm = value(ours, "pan_median_ms"), pw = value(ours, "pan_worst_ms");
    row("pan repaint, median of 10", pm, -1, "<= 16", pm <= 16);
    row("pan repaint, worst of 10", pw, -1, "<= 50", pw <= 50);
    info("  processor time, median", value(ours, "pan_cpu_median_ms"));
    const double click = value(ours, "click_ms");
    row("click selection, median of 21", click, -1, "<= 1", click <= 1);
    const double clickWorst = value(ours, "click_worst_ms");
    row("click selection, worst of 21", clickWorst, -1, "<= 1", clickWorst <= 1);
    info("  processor time, median", value(ours, "click_cpu_ms"));
    info("  processor time, worst", value(ours, "click_cpu_worst_ms"));
    std::printf("  %-44s %12.1f   (%g selected)\n", "band selection", value(ours, "band_ms"),
                value(ours, "band_selected"));
    const double dm = value(ours, "drag_move_median_ms"), dw = value(ours, "drag_move_worst_ms");
    row("drag: mouse move with repaint, median", dm, -1, "<= 16", dm <= 16);
    row("drag: mouse move with repaint, worst", dw, -1, "<= 16", dw <= 16);
    info("  processor time, median", value(ours, "drag_move_cpu_median_ms"));
    info("  processor time, worst", value(ours, "drag_move_cpu_worst_ms"));
    info("  the first move", value(ours, "drag_move_first_ms"));
    const double drop = value(ours, "drop_ms"), undo = value(ours, "undo_ms");
    row("drop with its repaint", drop, -1, "<= 100", drop <= 100);
    info("  processor time", value(ours, "drop_cpu_ms"));
    info("  until sharp again", value(ours, "drop_sharp_ms"));
    row("undo of the drag with its repaint", undo, -1, "<= 100", undo <= 100);
    info("  processor time", value(ours, "undo_cpu_ms"));
    info("  until sharp again", value(ours, "undo_sharp_ms"));
    freezeRows(ours, count);
    std::printf("load %.1f at the end\n\n", loadAverage());
    return true;
}

// The growth's sizes.
constexpr int kGrowthCounts[] = {10000, 100000, 1000000};

// Each key's median at the three sizes and its growth from size to size.
void growthRows(std::map<int, Figures> &figures, std::initializer_list<const char *> keys)
{
    std::printf("  %-30s %10s %10s %10s %8s %8s\n", "processor ms, median", "10,000", "100,000", "1,000,000",
                "x first", "x second");
    for (const char *key : keys) {
        const double a = value(figures[10000], key), b = value(figures[100000], key), c = value(figures[1000000], key);
        std::printf("  %-30s %10.1f %10.1f %10.1f %8.1f %8.1f\n", key, a, b, c, b / a, c / b);
    }
}

void everyRound(std::map<int, Samples> &samples, std::initializer_list<const char *> keys)
{
    std::printf("  every round, processor ms:\n");
    for (const char *key : keys)
        for (int count : kGrowthCounts)
            std::printf("    %-16s %9d: %s\n", key, count, joined(runsOf(samples[count], key)).c_str());
}

// How the read, the scene build and the close grow from 10,000 to 1,000,000
// paths: the sizes in turn, rounds times, each part's median processor time.
// Every round runs three children at each size: ours as the program starts
// (its heap on huge pages), ours with its memory pre-touched, and Qt's load with
// its memory pre-touched the same way, so that the kernel handing out fresh
// pages is shown apart from the work that grows with the drawing.
bool measureGrowth(const QString &self, int rounds)
{
    QTemporaryDir dir;
    std::map<int, QString> paths;
    for (int count : kGrowthCounts) {
        paths[count] = dir.filePath(QStringLiteral("drawing-%1.svg").arg(count));
        if (!writeDrawing(paths[count], count))
            return false;
    }
    std::printf("growth: %d rounds, %d cores, load %.1f at the start\n", rounds, cores(), loadAverage());
    printMemoryReporting();
    std::map<int, Samples> plain, pretouched, qt;
    for (int r = 0; r < rounds; ++r) {
        for (int count : kGrowthCounts) {
            if (!runOnce(self, "ours-read", paths[count], count, Heap::Huge, plain[count]) ||
                !runOnce(self, "ours-read", paths[count], count, Heap::Huge, pretouched[count], true) ||
                !runOnce(self, "qt-read", paths[count], count, Heap::Huge, qt[count], true))
                return false;
        }
        std::printf("  round %d done, load %.1f\n", r + 1, loadAverage());
    }
    const std::initializer_list<const char *> keys = {
        "read_cpu_ms",   "read_user_ms",   "read_kernel_ms",   "scene_cpu_ms", "scene_user_ms", "scene_kernel_ms",
        "attach_cpu_ms", "attach_user_ms", "attach_kernel_ms", "close_cpu_ms", "close_user_ms", "close_kernel_ms",
        "read_faults",   "scene_faults",   "close_faults"};
    const std::initializer_list<const char *> roundKeys = {"read_cpu_ms",   "read_faults",  "scene_cpu_ms",
                                                           "scene_kernel_ms", "scene_faults", "attach_cpu_ms",
                                                           "close_cpu_ms",  "close_kernel_ms"};
    std::map<int, Figures> figures, touched, qtFigures;
    for (int count : kGrowthCounts) {
        figures[count] = medians(plain[count]);
        touched[count] = medians(pretouched[count]);
        qtFigures[count] = medians(qt[count]);
    }
    std::printf("ours as the program starts, heap on huge pages:\n");
    growthRows(figures, keys);
    // What the kernel's part is made of: the scene build's new memory, and what each
    // megabyte of it cost; then the joining's new memory.
    double fresh[3], perMegabyte[3], touchedPerMegabyte[3], attached[3];
    for (int i = 0; i < 3; ++i) {
        const Figures &f = figures[kGrowthCounts[i]];
        fresh[i] = (value(f, "scene_peak_kb") - value(f, "read_peak_kb")) / 1024.0;
        perMegabyte[i] = fresh[i] > 0 ? value(f, "scene_kernel_ms") / fresh[i] : -1;
        touchedPerMegabyte[i] = fresh[i] > 0 ? value(touched[kGrowthCounts[i]], "scene_kernel_ms") / fresh[i] : -1;
        attached[i] = (value(f, "attach_peak_kb") - value(f, "scene_peak_kb")) / 1024.0;
    }
    std::printf("  %-30s %10.1f %10.1f %10.1f %8.1f %8.1f\n", "scene build's new memory (MB)", fresh[0], fresh[1],
                fresh[2], fresh[1] / fresh[0], fresh[2] / fresh[1]);
    std::printf("  %-30s %10.3f %10.3f %10.3f\n", "  its kernel ms per MB", perMegabyte[0], perMegabyte[1],
                perMegabyte[2]);
    std::printf("  %-30s %10.1f %10.1f %10.1f\n", "the attach's new memory (MB)", attached[0], attached[1], attached[2]);
    everyRound(plain, roundKeys);
    // Pre-touched, the peaks are the pre-touch's: the new memory is the one above.
    std::printf("ours, heap on huge pages, memory pre-touched:\n");
    growthRows(touched, keys);
    std::printf("  %-30s %10.3f %10.3f %10.3f\n", "  scene build's kernel ms per MB", touchedPerMegabyte[0],
                touchedPerMegabyte[1], touchedPerMegabyte[2]);
    everyRound(pretouched, roundKeys);
    std::printf("Qt's load, heap on huge pages, memory pre-touched:\n");
    growthRows(qtFigures, {"load_cpu_ms", "load_user_ms", "load_kernel_ms", "unload_cpu_ms", "load_faults"});
    everyRound(qt, {"load_cpu_ms", "load_kernel_ms"});
    std::printf("load %.1f at the end\n\n", loadAverage());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        // Both sides run on the heap the parent chose for them (the tunable set).
        HeapHugePages::restartWithHugePageHeap(argv);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        TimingApplication app(argc, argv);
        return runChild(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    // The children's messages and the tables in the order they came.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The drawings alone, to look at or to profile a child on.
    if (argc == 5 && std::strcmp(argv[1], "write") == 0)
        return writeDrawing(QString::fromLocal8Bit(argv[4]), std::atoi(argv[3]), argv[2]) ? 0 : 1;
    if (argc > 1 && std::strcmp(argv[1], "growth") == 0)
        return measureGrowth(QCoreApplication::applicationFilePath(), argc > 2 ? std::max(1, std::atoi(argv[2])) : 5) ? 0 : 1;
    const std::vector<int> counts = pathCounts(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString self = QCoreApplication::applicationFilePath();
    std::map<int, Figures> ours, qt;
    if (!HeapHugePages::systemGivesThemOnRequest())
        std::printf("the system gives no huge pages on request: both heap settings run on ordinary pages\n");
    for (const std::string kind : {"grid", "stars"}) {
        for (Heap heap : {Heap::Huge, Heap::Ordinary}) {
            for (int count : counts) {
                Figures o, q;
                if (!measure(self, count, runs, kind, heap, o, q))
                    return 1;
                if (kind == "grid" && heap == Heap::Huge) {
                    ours[count] = o;
                    qt[count] = q;
                }
            }
        }
    }
    if (counts.size() > 1) {
        printMemoryReporting();
        std::printf("open to the first complete paint, grid drawing on huge pages, growth from size to size (linear: x10)\n");
        for (std::size_t i = 1; i < counts.size(); ++i) {
            const double grown = value(ours[counts[i]], "complete_ms") / value(ours[counts[i - 1]], "complete_ms");
            const double qtGrown = value(qt[counts[i]], "complete_ms") / value(qt[counts[i - 1]], "complete_ms");
            const double linear = double(counts[i]) / counts[i - 1];
            std::printf("  %d to %d paths: ours x%.1f, Qt x%.1f  %s\n", counts[i - 1], counts[i], grown, qtGrown,
                        grown <= linear ? "pass" : "FAIL");
        }
    }
    return 0;
}
