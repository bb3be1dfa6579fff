#pragma once

#include <initializer_list>

#include "CSVGElementStyleable.h"
#include "svg/context/CSVGMatrix.h"
#include "svg/context/CSVGRect.h"
#include "geometry/HeldOutline.h"
#include "geometry/OutlineScratch.h"
#include "geometry/PackedOutline.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <memory>

#include <polyclipping/clipper.hpp>

// Base of every drawable element: its outline in element coordinates with its bounds,
// rebuilt by buildPath while the geometry is dirty and kept packed, built into a painter
// path when asked; hit and rectangle
// tests; offsetting; vertex marks of the editing tools. The canvas's painter draws it.
class CSVGElementShape : public CSVGElementStyleable
{
public:
    CSVGElementShape(CSVGDocument *document, const QString &tag, quint16 typeId);
    ~CSVGElementShape() override;

    // Overrides of the element base.
    void invalidateCache() override;
    bool isShape() const override { return true; }
    std::set<QString> attributeNames() const override;
    CSVGElementShape *toShape() override { return this; }

    // The shape's own virtual operations.
    virtual void resize(int width, int height);
    virtual bool hitTestOutline(double x, int y, QString &groupId, QString &elementId);
    virtual bool intersectsRect(const CSVGRect &rect);
    virtual int handleIndexAt(int x, int y, const CSVGMatrix &matrix);
    virtual void buildPath();
    virtual void normalize();
    virtual QList<QPolygonF> offsetOutline(double delta, double arcTolerance, ClipperLib::JoinType joinType,
                                           ClipperLib::EndType endType);
    virtual void updateBounds();

    // The outline as a painter path, built from the kept one on each call: a caller that
    // reads it many times keeps the copy.
    QPainterPath path();
    // path() written into the scratch path a painter keeps for one outline after another.
    const QPainterPath &pathInto(OutlineScratch &scratch);
    CSVGRect localBounds();
    // Whether the local bounds enclose something drawn (false for an empty group, a
    // reference to nothing, an empty path).
    bool hasBounds();
    // The bounds in the shape's own coordinates as last built.
    CSVGRect boundsRect() const { return m_bounds; }
    QPainterPath transformedPath();
    // transformedPath as a check beside the drawing holds it: the kept outline, shared,
    // where the shape stands as drawn and has no children.
    HeldOutline transformedOutline();
    CSVGRect bounds();
    static QPolygonF largestPolygon(const QPainterPath &path);
    // As above with a flattening threshold the caller read once for a whole run of shapes.
    static QPolygonF largestPolygon(const QPainterPath &path, double threshold);
    static QList<CSVGElement *> collectLeafShapes(CSVGElement *element);
    // The outer polygon of the transformed outline without its closing point: the polygon
    // whose vertex indices the marks and the vertex tools share. closed tells whether a
    // closing point was dropped.
    QPolygonF outlinePolygon(bool *closed = nullptr);
    QPainterPath markVerticesInRect(const CSVGRect &rect);
    QPainterPath markedArea() const;
    const QVector<int> &markedVertices() const;
    void scaleAboutCentre(double sx, double sy);
    void resizeTo(int width, int height);
    QString styleValue(const QString &name);
    // Where painting last drew the shape's position label, in document coordinates.
    QRectF labelRect() const;
    void setLabelRect(const QRectF &rect);
    // The shape's position id; empty when it has none ("-1" is none).
    QString positionMark() const;
    // Computes what painting computes on first use and tells whether painting then
    // reads nothing but the drawing and touches nothing but the shape: a plain
    // outline, built, without a clip or a position mark. Asked on the drawing's
    // thread; the shape may then be painted on another while the drawing stays still.
    bool readyToPaintOnAnyThread();
    // Copies the outline into memory this thread takes and lets go of the one built on
    // another: a worker thread's heap is on small pages, each one a fault when fresh,
    // and holds what it built for as long as the drawing stays open.
    void copyOutlineHere();

    // The accumulated matrix as a Qt transform.
    static QTransform toTransform(const CSVGMatrix &m);
    // How many outlines and bounds this thread has built: the measure of nesting costs.
    static quint64 outlineBuilds();

protected:
    // One numeric geometry attribute of a basic shape: its name and the member it sets.
    struct GeometryField {
        const char *name;
        double *member;
    };
    // Sets the member named by name from value, marks the geometry dirty and keeps the
    // attribute; any other name goes to the style handling.
    void setGeometryAttribute(const QString &name, const QString &value, bool markModified,
                              std::initializer_list<GeometryField> fields);
    // The base part of buildPath: bounds, then the path cache while the geometry is dirty.
    void finishBuildPath();
    // The outline and bounds built last still hold: the geometry is clean and, when the
    // subtree shows other elements through "use", nothing in the drawing changed since.
    bool outlineCurrent() const;
    // Whether the outline is the painter path as built rather than the packed one.
    bool outlineUnpacked() const { return m_outlineWritten || m_outline.isNull(); }
    // Bounds of something drawn; a zero width or height (a straight line) is still
    // something, unlike a shape with nothing to draw, which sets no bounds.
    void setBoundsRect(const CSVGRect &r)
    {
        m_bounds = r;
        m_boundsHold = true;
    }
    void setNoBounds(const CSVGRect &at = CSVGRect())
    {
        m_bounds = at;
        m_boundsHold = false;
    }
    // The outline being built: buildPath writes it anew and finishBuildPath packs it.
    QPainterPath &painterPath()
    {
        m_outlineWritten = true;
        return m_path;
    }
    // An outline to build with room for the given number of elements and no
    // more; an emptied path takes room for sixteen, twice what a small outline
    // has. Its first element is a move to the origin, as an emptied path's
    // first element is, which a first move to replaces.
    static QPainterPath outlineWithRoomFor(int elements);
    // x, y in document coordinates mapped into element coordinates.
    CSVGPoint toElementPoint(double x, double y) const;
    double computedNumber(quint16 id);

private:
    CSVGRect m_bounds;
    // The outline as kept; the painter path only while it is built, or when packing
    // would not give it back (see PackedOutline::canPack) or it has no elements.
    PackedOutline m_outline;
    QPainterPath m_path;
    // What the vertex tools marked and where a position label was drawn: few shapes
    // ever have either, so they live apart, made on first use.
    struct EditMarks;
    struct MarksRelease {
        void operator()(EditMarks *marks) const noexcept;
    };
    EditMarks &marks();
    std::unique_ptr<EditMarks, MarksRelease> m_marks;
    // The document's geometry generation at the last build.
    quint64 m_builtAt = 0;
    // The last answer of bounds() for a shape without children, with the build and the
    // matrix it was made for: the canvas, the grid and the selection ask it many times
    // between two moves.
    struct KeptBounds {
        CSVGMatrix matrix;
        CSVGRect bounds;
        quint32 build = 0;
        bool valid = false;
    };
    bool keptBoundsHold() const;
    void keepBounds(const CSVGMatrix &at, const CSVGRect &box);
    static CSVGRect boxOf(const CSVGRect &declared, const QPainterPath &outline);
    // Keeps bounds()'s answer from the outline just built, when it stands for it.
    void keepBoundsOfBuiltOutline();
    KeptBounds m_keptBounds;
    quint32 m_builds = 0;
    // The flags beside the count: apart, each took a word of its own.
    // Whether m_bounds hold any box at all (an empty group's do not).
    bool m_boundsHold = false;
    // Whether the subtree holds a "use", whose bounds follow elements elsewhere in the drawing.
    bool m_followsReferences = false;
    // Whether painterPath was handed out since the outline was last packed.
    bool m_outlineWritten = false;
};
