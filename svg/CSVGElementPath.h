#pragma once

#include "CSVGElementShape.h"
#include "CSVGPathSeg.h"
#include "svg/context/CSVGPoint.h"
#include "svg/context/SmallBlockAllocator.h"

#include <QList>
#include <QVector>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class CSVGPathSegArc;
class CSVGPathSegClosePath;
class CSVGPathSegCurvetoCubic;
class CSVGPathSegLineto;
class CSVGPathSegMoveto;

// "path": the "d" data as a list of owned segments, turned into a painter path and a
// sampled point list for bounds and hit tests.
class CSVGElementPath : public CSVGElementShape
{
public:
    using CubicPiece = std::array<CSVGPoint, 4>;

    explicit CSVGElementPath(CSVGDocument *document);
    ~CSVGElementPath() override;

    CSVGPathSegMoveto *appendMoveto(double x, double y);
    CSVGPathSegLineto *appendLineto(double x, double y);
    CSVGPathSegCurvetoCubic *appendCurvetoCubic(double x1, double y1, double x2, double y2, double x, double y);
    void appendClosePath();
    int segmentCount() const;
    CSVGPathSeg *segmentAt(int index) const;
    CSVGPathSeg *segmentFromEnd(int index) const;
    void removeSegment(CSVGPathSeg *segment);
    QString pathDataText() const;

    bool handlePathDataAttribute(const QString &name, const QString &value, bool markModified);
    // As setAttribute("d", ...) for data of 7-bit text held as bytes, kept as they are.
    void setPathDataBytes(QByteArray &&bytes, bool markModified);
    // As setAttribute("transform", ...) for a transform of 7-bit text held as bytes.
    void setTransformBytes(QByteArray &&bytes, bool markModified);
    CSVGElement *clone(bool deep) override;
    void parsePathData(const QString &text);
    // Sampled on first use after a rebuild: the plot job never needs it.
    const QVector<CSVGPoint> &flattenedPoints() const;
    // Appends the points a curve is sampled at for bounds and hit tests: its start, then
    // every twentieth of the way that lies a unit or more from the last one kept.
    static void sampleCubic(std::vector<CSVGPoint> &out, const CSVGPoint &p0, const CSVGPoint &p1, const CSVGPoint &p2,
                            const CSVGPoint &p3);
    static QVector<CubicPiece> arcToCubics(double x0, double y0, double r1, double r2, double angle,
                                           bool largeArc, bool sweep, double x, double y);

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    void normalizeTransform() override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    void updateBounds() override;

private:
    // Path data kept as bytes (7-bit text), read without a wide copy.
    void parsePathBytes(const QByteArray &bytes);
    // The segments of the commands and numbers the last scan on this thread found.
    void makeScannedSegments();
    // The "d" text is read into segments on first use: reading and writing a
    // drawing never needs them.
    void ensureSegments() const;
    void clearSegments();
    // Lets go of the segments so that the next ask reads them from the "d" text.
    void dropParsedSegments();
    void flattenSegments(std::vector<CSVGPoint> &out) const;
    // Hands the sampled points to the sink in order: sink.add(point) for the ends of
    // lines and closes, sink.cubic(p0, p1, p2, p3) for each curve, to be sampled.
    template <class Sink> void walkSamples(Sink &sink) const;

    void runCommand(char16_t command, std::vector<double> &numbers, CSVGPoint &current, CSVGPoint &subpathStart);
    template <class T> T *newSegment();
    template <class T> T *makeSeg(double x, double y);
    void *allocateSegment(std::size_t size);

    // Gives a segment block back to the model's pool, which needs its size.
    struct BlockRelease {
        std::size_t size = 0;
        void operator()(unsigned char *block) const noexcept { SmallBlockPool::giveBack(block, size); }
    };
    using SegmentBlock = std::unique_ptr<unsigned char[], BlockRelease>;

    // The segments live in blocks owned by the path, not one heap object each:
    // long outlines have hundreds of thousands of them. The segments and their
    // blocks are kept in a store made when the "d" data is read into
    // segments and freed again when they go: a drawing read and shown holds none, and
    // a path object without their room takes the model's next smaller block.
    struct SegmentStore;
    struct StoreRelease {
        void operator()(SegmentStore *store) const noexcept;
    };
    std::unique_ptr<SegmentStore, StoreRelease> m_store;
    // The segments; an empty list while no store is made.
    const QVector<CSVGPathSeg *> &segmentList() const;
    SegmentStore &store();
    // The store of segments read for one build only, emptied and kept for the next such
    // build on this thread.
    static std::unique_ptr<SegmentStore, StoreRelease> &spareStore();
    void keepStoreForNextBuild();

    mutable QVector<CSVGPoint> m_points;
    // The flags together: apart, each took a word of its own, and a path took the
    // model's next larger block.
    mutable bool m_segmentsParsed = true;
    mutable bool m_pointsValid = false;
};
