#pragma once

#include "CSVGElementShape.h"

#include <memory>

// "use": shows another shape of the document, found by the id in "xlink:href".
class CSVGElementUse : public CSVGElementShape
{
public:
    explicit CSVGElementUse(CSVGDocument *document);
    ~CSVGElementUse() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    void buildPath() override;
    void updateBounds() override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    // While one lives, the target stands at this element's place with its styles, so that
    // several references to one target each draw it at their own place; afterwards the
    // target has its own place and styles back. shows() is false, with nothing placed, when
    // the reference leads back to this element or lies too deep.
    class ShowingTarget
    {
    public:
        explicit ShowingTarget(CSVGElementUse &use);
        ~ShowingTarget();
        ShowingTarget(const ShowingTarget &) = delete;
        ShowingTarget &operator=(const ShowingTarget &) = delete;
        bool shows() const { return m_shows; }

    private:
        CSVGElementUse &m_use;
        bool m_followed = false;
        bool m_shows = false;
    };

    double x() const { return m_x; }
    double y() const { return m_y; }
    QString reference() const { return m_reference; }
    // The referenced element when it exists, is not this element and is a shape, and the
    // reference is not left out.
    CSVGElementShape *target() const;
    // A reference left out shows nothing: the drawing would show too many instances
    // through it, or nest too deep (see ReferenceExpansion).
    void setLeftOut(bool leftOut) { m_leftOut = leftOut; }
    bool isLeftOut() const { return m_leftOut; }
    // References this thread has followed to measure or paint a target, for tests that
    // count work.
    static quint64 referencesFollowed();
    // Whether a ShowingTarget of this element lives now (it is being painted or built).
    bool isShowing() const { return m_busy; }

private:
    // Gives the target this element's matrix and styles while painting it here.
    void placeTarget();

    double m_x = 0.0;
    double m_y = 0.0;
    QString m_reference;
    // The id the reference names, cut from it once: the target is looked up many times
    // for every instance painted.
    QString m_targetId;
    // Set while this element builds or paints, so that references that lead back to it
    // (a use of a group that holds a use of this element) end instead of recursing.
    bool m_busy = false;
    bool m_leftOut = false;
    // A detached node holding translate(x, y): the target is placed under it, so that the
    // drawing follows "x" and "y" as the bounds do.
    std::unique_ptr<CSVGElement> m_anchor;
    // The offset the anchor's transform holds: written once, not on every paint.
    double m_anchorX = 0.0;
    double m_anchorY = 0.0;
};
