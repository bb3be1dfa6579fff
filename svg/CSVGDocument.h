#pragma once

#include "CActionHistory.h"
#include "CSVGElement.h"
#include "DocumentEditingState.h"
#include "DocumentIds.h"
#include "DocumentSelection.h"
#include "DocumentShapeIndex.h"
#include "PaintChangeListener.h"
#include "PlacedTransform.h"

#include <QColor>
#include <QPointF>
#include <QImage>
#include <QStringList>
#include <QJsonArray>
#include <QList>
#include <QHash>
#include <QMap>
#include <QPainterPath>
#include <QRectF>
#include <QSet>

#include <vector>

class CActionComposite;
class DocumentWriter;
class CSVGElementImage;
class CSVGElementShape;
class CSVGElementStyle;
class CSVGStyleRule;

// One open drawing: the element tree below its root, the id table, the selection,
// the undo history with its open transaction, and reading and writing SVG text.
class CSVGDocument : public CSVGElement
{
    Q_OBJECT
public:
    CSVGDocument();
    ~CSVGDocument() override;

    CSVGElement *ownerSVGElement() override;

    void clear();
    void newDocument();
    CSVGElement *rootElement() const { return m_root; }

    // Element factory: null for an empty tag.
    CSVGElement *createElement(const QString &tag);

    // The ids: the lookup, which are used, how new ones are made.
    DocumentIds &ids() { return m_ids; }
    const DocumentIds &ids() const { return m_ids; }
    // Enters the element under id (a style element also joins the style sheets).
    void registerId(CSVGElement *element, const QString &id);
    void unregisterElement(CSVGElement *element);
    CSVGElement *getElementById(const QString &id) const;
    void ensureIds();
    // Numbers every element in document order (for lessByOrder) and gives none an id.
    QVector<CSVGElement *> numberInDocumentOrder();
    // Counts changes of geometry, of the tree and of ids anywhere in the drawing: outlines
    // that show other elements through "use" are built again once it has moved on.
    quint64 geometryGeneration() const { return m_geometryGeneration; }
    void noteGeometryChange() { ++m_geometryGeneration; }
    // Moves on whenever the drawing is emptied for another one, whose elements may lie
    // at the addresses of the last one's.
    quint64 drawingGeneration() const { return m_drawingGeneration; }
    // Moves on with every change to what the drawing's text would say: an element's
    // tag, attributes, text or children, the custom positions, the drawing replaced.
    // Equal counts mean equal text, whatever the modified flag says.
    quint64 contentRevision() const { return m_contentRevision; }
    // The length of the text the drawing was read from (0 for a new one): what a writer reserves.
    qint64 readTextLength() const { return m_readTextLength; }
    void noteContentChange() { ++m_contentRevision; }
    // Whoever takes the marks to change them moves their revision on; the canvas
    // compares the whole set again only then.
    QSet<QString> &intersectingIds()
    {
        ++m_intersectingRevision;
        return m_intersectingIds;
    }
    const QSet<QString> &intersectingIds() const { return m_intersectingIds; }
    quint64 intersectingRevision() const { return m_intersectingRevision; }
    // Moves on with every change of the marks, flips included: equal counts mean
    // the same marks.
    quint64 intersectingChanges() const { return m_intersectingRevision + m_intersectingFlips; }
    // Takes these ids out of the marks and puts those in, and tells the followers of
    // intersectionMarksFlipped, which keep up by the ids alone.
    void flipIntersectingIds(const QVector<QString> &off, const QVector<QString> &on);
    // Room for this many marks at once: a set grown flip by flip rehashes every
    // mark it holds each time it doubles. The revision stays.
    void reserveIntersectingIds(int count) { m_intersectingIds.reserve(count); }
    // Takes the same marks in a set given its room elsewhere (off the window's
    // thread) and hands back the one it held. The revision stays.
    QSet<QString> exchangeIntersectingIds(QSet<QString> sameMarks)
    {
        Q_ASSERT(sameMarks.size() == m_intersectingIds.size());
        m_intersectingIds.swap(sameMarks);
        return sameMarks;
    }
    CSVGElementShape *asShape(CSVGElement *element) const;

    // The selection, the picked element and the highlights; the members below hand
    // their changes to it and announce them.
    DocumentSelection &selection() { return m_selection; }
    // Selects as DocumentSelection::select does below the root; selectionChanged() when
    // the target newly joined the selection.
    void selectElement(CSVGElement *element, const QColor &colour);
    void deselectElement(CSVGElement *element);
    // Every selected element announces its change, the selection and its highlights are
    // emptied, the open transaction is ended and the text caret dropped; always emits
    // selectionChanged().
    void clearSelection();
    void selectAll();
    QList<CSVGElement *> selectedElements() const { return m_selection.elements(); }
    void clearHoverHighlight();

    // A step that restores without selecting (DocumentSelection::isRestoringWithoutSelection)
    // ends with a change of the drawing, and a canvas that follows the changed shapes
    // updates them then: their elements need not each announce a change.
    bool restoresForTheCanvasPass() const;

    // Transactions and grouping.
    void beginTransaction();
    void endTransaction();
    CActionComposite *openComposite() const { return m_openComposite; }
    // Makes an already pushed composite the open transaction.
    void setOpenComposite(CActionComposite *composite) { m_openComposite = composite; }
    // Moves the shapes by the offset in one pass and records one undo step; false,
    // with nothing done, where a shape needs the attribute road (a group, a "use", a
    // shape inside another) or a transaction is open.
    bool translateShapes(const QList<CSVGElement *> &shapes, const QPointF &offset);
    // Sets each element's transform text and matrix, enters the elements' new cells in
    // the shape index and announces them in shapesMoved.
    void placeTransforms(const std::vector<PlacedTransform> &placed);
    void groupSelection();
    void ungroupSelection();
    void pushGroupStyle(CActionComposite *composite, CSVGElement *group, CSVGElement *child);
    CActionHistory &history() { return m_history; }

    // Flags and simple state.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Set by the online nesting while a job for this drawing runs.
    QString nestingJobText() const { return m_nestingJobText; }
    void setNestingJobText(const QString &text) { m_nestingJobText = text; }
    // The scene-dirty flag and the current tool are the registered editing state's (the
    // canvas's editing session); without one the scene is never dirty and the tool is 0.
    // With notify, setSceneDirty first announces the drawing's change.
    bool isSceneDirty() const;
    void setSceneDirty(bool dirty, bool notify);
    int currentTool() const;
    void setTool(int tool);
    bool isDrawingTool() const;
    QRectF pageRect() const { return m_pageRect; }
    void setPageRect(const QRectF &rect);
    double documentWidth() const;
    double documentHeight() const;
    int canvasWidth() const { return m_canvasWidth; }
    int canvasHeight() const { return m_canvasHeight; }
    QString defaultFontFamily() const { return m_defaultFontFamily; }
    QString baseFolder() const { return m_baseFolder; }
    void setFilePath(const QString &path);
    QString documentLocation() const { return m_documentLocation; }
    // Drawings from the network (cloud designs, shares, downloaded templates, pasted text)
    // are outside input: their image references may not open local files.
    bool isFromNetwork() const { return m_fromNetwork; }
    void setFromNetwork(bool fromNetwork) { m_fromNetwork = fromNetwork; }
    QJsonArray customPositions() const { return m_customPositions; }
    void setCustomPositions(const QJsonArray &positions)
    {
        m_customPositions = positions;
        noteContentChange();
    }
    CSVGMatrix pageMatrix() const { return m_pageMatrix; }
    void setPageMatrix(const CSVGMatrix &m) { m_pageMatrix = m; }
    QVector<CSVGElement *> collectElements() const;
    bool hasTearLine() const;

    static bool lessByOrder(const CSVGElement *a, const CSVGElement *b);

    // Reading (DocumentReader reads the text into the tree).
    bool openFile(const QString &path);
    bool loadFromText(const QString &text, bool ungroupSingleGroup);
    bool parseXml(const QString &text, CSVGElement *parent);
    // Why the last openFile (or a refused loadFromText) failed; empty after an opened file.
    QString lastError() const { return m_lastError; }
    // What the last reading left out of an opened drawing, for the user; empty when nothing.
    QString readNotice() const { return m_readNotice; }

    // Writing (DocumentWriter writes the tree). An empty clip rectangle writes the whole
    // drawing; a clip rectangle writes the top-level shapes wholly inside it in cutting order,
    // optionally closed by the end line and cut into frames of frameWidth (frames first to
    // last, each extended by overlap).
    QString toSvgText(const CSVGRect &clip = CSVGRect(), int frameWidth = -1, double frameOverlap = 0.0,
                      int firstFrame = -1, int lastFrame = -1, bool plotEnd = false);
    QString serialize(const CSVGRect &clip = CSVGRect(), int frameWidth = -1, double frameOverlap = 0.0,
                      int firstFrame = -1, int lastFrame = -1, bool plotEnd = false);
    // Adds one cut polyline to the root, with the drawing defaults of defaults (this
    // document when null).
    CSVGElement *addCutPolyline(const QPolygonF &polyline, const CSVGDocument *defaults = nullptr);
    void writeRootNamespaces();

    // Style sheets: the style elements in registration order; class rules found by name.
    void addStyleElement(CSVGElementStyle *style);
    void removeStyleElement(CSVGElementStyle *style);
    QList<CSVGElementStyle *> styleElements() const { return m_styleElements; }
    CSVGStyleRule *findStyleRule(const QString &className) const;

    // Text editing and the attribute controls.
    int textCursor() const { return m_textCursor; }
    void setTextCursor(int cursor) { m_textCursor = cursor; }
    void setTextElement(const QStringList &names, const QStringList &values, bool storeAsDefaults);
    QString defaultStroke() const { return m_defaultStroke; }
    QString defaultStrokeWidth() const { return m_defaultStrokeWidth; }
    QString defaultFill() const { return m_defaultFill; }
    QString defaultTextFill() const { return m_defaultTextFill; }
    QString defaultFillOpacity() const { return m_defaultFillOpacity; }
    QString defaultFontSize() const { return m_defaultFontSize; }
    QString defaultStrokeDashArray() const { return m_defaultStrokeDashArray; }
    void setDefaultFontFamily(const QString &family) { m_defaultFontFamily = family; }

    // Import of SVG content.
    QRectF contentBounds();
    bool importSvgFile(QByteArray data);
    CActionComposite *insertSvgFragment(const QString &text);
    void importAtPosition(const QString &text, const CSVGPoint &point);
    void groupTopLevelElements();
    void importStyles(QSet<QString> usedIds);
    void renameIdsRecursive(QMap<QString, QString> &renames, CSVGElement *element);
    void rewriteReferencesRecursive(const QMap<QString, QString> &renames, CSVGElement *element);
    QString newUniqueId(const QString &tag);

    // Painting.
    // Brings the tree's ids and geometry up to date before painting without a canvas.
    void prepareForPainting();
    // Tells the paint listener the element's top-level shape changed, while there is one.
    void notePaintChange(const CSVGElement *element);

    // Where the tool and scene state live, and who follows what must be painted again:
    // registered by whoever edits and shows the drawing, taken away before it goes;
    // not owned. Null when nobody does.
    void setEditingState(DocumentEditingState *state) { m_editingState = state; }
    DocumentEditingState *editingState() const { return m_editingState; }
    void setPaintChangeListener(PaintChangeListener *listener) { m_paintListener = listener; }
    PaintChangeListener *paintChangeListener() const { return m_paintListener; }

    // The rendered leaf shapes by the squares they lie over, for hit tests.
    DocumentShapeIndex &shapeIndex() { return m_shapeIndex; }

    // Selection services.
    QRectF selectionBounds() { return m_selection.bounds(); }
    QString selectionToSvgText();
    void rebuildHighlights() { m_selection.rebuildHighlights(); }
    static QPainterPath elementOutline(CSVGElement *element);
    static void sortByArea(QList<CSVGElementShape *> &shapes);
    static bool lessByLeft(CSVGElement *a, CSVGElement *b);
    static bool lessByTop(CSVGElement *a, CSVGElement *b);
    static bool lessByPosition(CSVGElement *a, CSVGElement *b);
    bool isIntersected(CSVGElementShape *shape) const;

    // References and the definitions a copied element needs.
    void collectReferences();
    bool isReferencedId(const QString &id) const { return m_referencedIds.contains(id); }
    void writeElementDependencies(CSVGElement *element, QString &text);

signals:
    void selectionChanged();
    // The selection was emptied (clearSelection), before the open transaction ends.
    void selectionCleared();
    void stateChanged();
    void toolChanged();
    // The drawing was emptied (for another one, or before it goes).
    void cleared();
    // A drawing is about to be read into this one (opened or imported).
    void readingStarted();
    // A shape of this document emitted changed(), or is being deleted (its address
    // alone may be used then): a canvas follows all its shapes through these two.
    void shapeChanged(CSVGElementShape *shape);
    void shapeDeleted(CSVGElementShape *shape);
    // Shapes placeTransforms moved: they are not marked as changed for the shape index's pass.
    void shapesMoved(const QVector<CSVGElement *> &shapes);
    // These pieces entered or left the intersecting ids, which already hold the change.
    void intersectionMarksFlipped(const QVector<QString> &ids);

private:
    // The root's "width" or "height" text; the canvas size when the root has none of its own.
    QString pageSizeText(const QString &name) const;
    friend class CSVGElement;
    friend class DocumentWriter;
    friend class DocumentReader;
    friend class DocumentReadingIds;
    // Drops a dying element from the selection and the id table without emitting anything.
    void forgetElement(CSVGElement *element);

    quint64 m_geometryGeneration = 0;
    quint64 m_drawingGeneration = 0;
    quint64 m_contentRevision = 0;
    DocumentIds m_ids;
    // The writer handing the text to a device while the tree is written: the elements
    // give it what they wrote between their children.
    DocumentWriter *m_streamingWriter = nullptr;
    QSet<QString> m_intersectingIds;
    quint64 m_intersectingRevision = 0;
    quint64 m_intersectingFlips = 0;
    QString m_baseFolder;
    QString m_defaultFontFamily = QStringLiteral("SIMSUN");
    QString m_defaultFontSize = QStringLiteral("24pt");
    QString m_defaultStroke = QStringLiteral("#000000");
    QString m_defaultFill = QStringLiteral("#FFFFFF");
    QString m_defaultFillOpacity = QStringLiteral("1.0");
    QString m_defaultTextFill = QStringLiteral("#000000");
    QString m_defaultStrokeWidth = QStringLiteral("1");
    QString m_defaultStrokeDashArray;
    QString m_documentLocation;
    bool m_modified = false;
    QString m_nestingJobText;
    int m_canvasWidth = 15000;
    int m_canvasHeight = 1520;
    bool m_needsNumbering = false;
    // A reference element was made for the drawing or joined it since it was last
    // cleared: without one, a drawing just read has no references to limit.
    bool m_referencesMade = false;
    CSVGElement *m_root = nullptr;
    DocumentSelection m_selection;
    CSVGMatrix m_pageMatrix;
    QRectF m_pageRect;
    CActionHistory m_history;
    CActionComposite *m_openComposite = nullptr;
    int m_textCursor = -1;
    QJsonArray m_customPositions;
    QString m_lastError;
    QString m_readNotice;
    // Length of the text last read: writing it back needs about as much room,
    // taken at once instead of by doubling.
    int m_readTextLength = 0;
    bool m_fromNetwork = false;
    QList<CSVGElementStyle *> m_styleElements;
    DocumentEditingState *m_editingState = nullptr;
    PaintChangeListener *m_paintListener = nullptr;

    DocumentShapeIndex m_shapeIndex{*this};
    QSet<QString> m_referencedIds;
};
