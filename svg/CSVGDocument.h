#pragma once

#include "CActionHistory.h"
#include "CSVGElement.h"
#include "CSVGIdTable.h"
#include "DocumentSelection.h"
#include "EditSession.h"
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
class CSVGGridCell;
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

    // Id table.
    void registerId(CSVGElement *element, const QString &id);
    void unregisterElement(CSVGElement *element);
    void unregisterSubtree(CSVGElement *element);
    CSVGElement *getElementById(const QString &id) const;
    // Whether getElementById(id) is element, known from the element alone: in a
    // large drawing a probe into the table costs a trip to memory.
    bool holdsElementUnderId(const CSVGElement *element, const QString &id) const;
    // Moves on whenever the id table changes: a lookup kept with it holds until then.
    quint64 idTableGeneration() const { return m_idTableGeneration; }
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
    bool isIdRegistrationOn() const { return m_idRegistrationOn; }
    void setIdRegistrationOn(bool on) { m_idRegistrationOn = on; }
    // Every id this drawing has used: those its elements hold and those they held.
    QSet<QString> usedIds() const;
    bool isIdUsed(const QString &id) const;
    // Whoever takes the marks to change them moves their revision on; the canvas
    // compares the whole set again only then.
    QSet<QString> &intersectingIds()
    {
        ++m_intersectingRevision;
        return m_intersectingIds;
    }
    const QSet<QString> &intersectingIds() const { return m_intersectingIds; }
    quint64 intersectingRevision() const { return m_intersectingRevision; }
    // Takes these ids out of the marks and puts those in, and tells the followers of
    // intersectionMarksFlipped, which keep up by the ids alone.
    void flipIntersectingIds(const QVector<QString> &off, const QVector<QString> &on);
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
    // the grid and announces them in shapesMoved.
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
    bool isSceneDirty() const { return m_sceneDirty; }
    void setSceneDirty(bool dirty, bool notify);
    int currentTool() const { return m_currentTool; }
    // Stores a different tool id and emits toolChanged(). Finishing a shape that a drawing
    // tool left open belongs to the drawing tools' switch, which builds on this.
    void setTool(int tool);
    // Changes the tool id without announcing it (a drawing tool passing to its next step).
    void setToolSilently(int tool) { m_currentTool = tool; }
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
    void setCustomPositions(const QJsonArray &positions) { m_customPositions = positions; }
    CSVGMatrix pageMatrix() const { return m_pageMatrix; }
    void setPageMatrix(const CSVGMatrix &m) { m_pageMatrix = m; }
    QVector<CSVGElement *> collectElements() const;
    bool hasTearLine() const;

    static bool lessByOrder(const CSVGElement *a, const CSVGElement *b);

    // Reading.
    bool openFile(const QString &path);
    bool loadFromText(const QString &text, bool ungroupSingleGroup);
    bool parseXml(const QString &text, CSVGElement *parent);
    // The span of a reading, in which generated ids wait for the end of each start tag.
    class ParsingIds;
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
    int idCounter() const { return m_idCounter; }
    void setIdCounter(int counter) { m_idCounter = counter; }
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
    // Enters shapes changed since the last pass in the grid; a no-op while none changed.
    void refreshGrid();
    // Records the element's top-level shape as changed for the canvas, while the
    // canvas showing the drawing asks for that.
    void notePaintChange(const CSVGElement *element);
    void markGridStale()
    {
        m_gridCurrent = false;
        m_gridDueAll = true;
    }
    // The element changed: the next pass enters its top-level element again, and
    // not every top-level element when only a few changed.
    void markGridStale(const CSVGElement *changed);

    // The editing session of the canvas that shows this drawing (the mouse tools' state,
    // view matrix, display flags); null while no canvas shows it. Not owned: the canvas
    // sets it and takes it away before the session goes. Its stateChanged() is
    // announced as this document's.
    EditSession *session() const { return m_session; }
    void setSession(EditSession *session);

    // Spatial grid: 150-unit cells listing the rendered leaf shapes over them in document order.
    static const int GridCellSize = 150;
    QVector<CSVGGridCell *> gridCellsFor(const CSVGRect &rect);
    // skipDirty: shapes still to be built are left to addSubtreeToGrid, which enters
    // them once built (a pass over a whole new drawing would enter each twice).
    void addToGrid(CSVGElement *element, bool skipDirty = false);
    void removeFromGrid(CSVGElement *element);
    void addSubtreeToGrid(CSVGElement *element);
    // The cell holding the point, or null when no element was ever entered there.
    CSVGGridCell *gridCellAt(double x, double y) const;
    const QMap<qint64, CSVGGridCell *> &gridCells() const { return m_gridCells; }
    // The cells an element is entered in.
    QVector<CSVGGridCell *> gridCellsOf(const CSVGElement *element) const;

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
    void stateChanged();
    void toolChanged();
    // A shape of this document emitted changed(), or is being deleted (its address
    // alone may be used then): a canvas follows all its shapes through these two.
    void shapeChanged(CSVGElementShape *shape);
    void shapeDeleted(CSVGElementShape *shape);
    // Shapes placeTransforms moved: they are not marked as changed for the grid's pass.
    void shapesMoved(const QVector<CSVGElement *> &shapes);
    // These pieces entered or left the intersecting ids, which already hold the change.
    void intersectionMarksFlipped(const QVector<QString> &ids);

private:
    // Everything of a load after the markup has been read into the document.
    bool finishLoading(bool ungroupSingleGroup);
    // Leaves an empty drawing and says why the text was refused.
    bool refuseTooDeep();
    // Leaves out the references that would show too much; what was left out, for the user.
    QString limitReferences();
    // Generated ids while reading: an element's id is made when its start tag
    // shows that the file gives none; one the file replaces is only counted
    // as used.
    void settlePendingId();
    void supersedePendingId(CSVGElement *element);
    quint64 reserveGeneratedId(CSVGElement *element, const QString &tag);
    static QString generatedId(const QString &tag, quint64 number);
    // Moves the document's own counter past the number after an id's first "_".
    void noteIdNumber(const QString &id);
    // Keeps the largest number that ends an entered id ("<anything>_<digits>"):
    // not the counter's reading, but a bound on every generated id the table holds.
    void noteEnteredIdNumber(const QString &id);
    void emptyIdTable();
    void enterId(CSVGElement *element, const QString &id);
    // The element leaves the entry of its id, which stays used; false when it did not hold it.
    bool retireId(CSVGElement *element);
    void enterSupersededIds() const;
    // The root's "width" or "height" text; the canvas size when the root has none of its own.
    QString pageSizeText(const QString &name) const;
    friend class CSVGElement;
    friend class DocumentWriter;
    // Drops a dying element from the selection and the id table without emitting anything.
    void forgetElement(CSVGElement *element);
    QString generateId(const QString &tag);
    // Drops the grid whole; only as the drawing generation moves on, which is
    // what tells the elements their cells are gone.
    void freeGrid();
    void dropFromCells(CSVGElement *element);
    // The cells of the current grid the shape lies over; none for cells of a dropped grid.
    const QVector<CSVGGridCell *> &cellsOf(const CSVGElement *element) const;
    void setCellsOf(CSVGElement *element, const QVector<CSVGGridCell *> &cells);
    void sortGridCells();
    // A pass entering many shapes notes their new cells and changes every cell once
    // at its end: out go the noted shapes, in they come, each touched cell sorted.
    void beginGridBatch() { m_gridBatch = true; }
    void endGridBatch();

    bool m_idRegistrationOn = true;
    quint64 m_geometryGeneration = 0;
    quint64 m_drawingGeneration = 0;
    CSVGIdTable m_idTable;
    quint64 m_idTableGeneration = 0;
    // The largest number ending an id entered since the table was last emptied:
    // a generated id numbered above it cannot be in the table.
    quint64 m_largestEnteredIdNumber = 0;
    // Used ids no element holds now (the id table has the others).
    mutable QSet<QString> m_usedIds;
    struct SupersededId {
        quint64 number;
        QString tag;
    };
    // Used ids not yet in m_usedIds: entered there when the set is asked for.
    mutable std::vector<SupersededId> m_supersededIds;
    bool m_deferGeneratedIds = false;
    CSVGElement *m_pendingIdElement = nullptr;
    quint64 m_pendingIdNumber = 0;
    // The writer handing the text to a device while the tree is written: the elements
    // give it what they wrote between their children.
    DocumentWriter *m_streamingWriter = nullptr;
    QSet<QString> m_intersectingIds;
    quint64 m_intersectingRevision = 0;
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
    int m_idCounter = 0;
    bool m_needsNumbering = false;
    CSVGElement *m_root = nullptr;
    DocumentSelection m_selection;
    CSVGMatrix m_pageMatrix;
    QRectF m_pageRect;
    int m_currentTool = 0;
    bool m_sceneDirty = false;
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
    EditSession *m_session = nullptr;

    QMap<qint64, CSVGGridCell *> m_gridCells;
    // False from any shape's change until the next pass over the tree.
    bool m_gridCurrent = false;
    QVector<CSVGGridCell *> m_gridCellList;
    // The top-level elements changed since the grid's last pass, below the root that
    // pass saw; every one is looked at when m_gridDueAll is set.
    QSet<const CSVGElement *> m_gridDueTops;
    bool m_gridDueAll = true;
    struct PendingGridEntry {
        CSVGElement *element;
        QVector<CSVGGridCell *> cells;
    };
    bool m_gridBatch = false;
    std::vector<PendingGridEntry> m_pendingGrid;
    const CSVGElement *m_gridRoot = nullptr;
    QSet<QString> m_referencedIds;
};
