#pragma once

#include "CActionHistory.h"
#include "CSVGElement.h"

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSet>

class CActionComposite;
class CSVGElementShape;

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
    void ensureIds();
    bool isIdRegistrationOn() const { return m_idRegistrationOn; }
    void setIdRegistrationOn(bool on) { m_idRegistrationOn = on; }
    const QSet<QString> &usedIds() const { return m_usedIds; }
    QSet<QString> &intersectingIds() { return m_intersectingIds; }
    CSVGElementShape *asShape(CSVGElement *element) const;

    // Selection.
    void selectElement(CSVGElement *element, const QColor &colour);
    void deselectElement(CSVGElement *element);
    void clearSelection();
    void selectAll();
    QList<CSVGElement *> selectedElements() const { return m_selection; }
    CSVGElement *pickedElement() const { return m_pickedElement; }
    void clearHoverHighlight();

    // Transactions and grouping.
    void beginTransaction();
    void endTransaction();
    CActionComposite *openComposite() const { return m_openComposite; }
    void groupSelection();
    void ungroupSelection();
    void pushGroupStyle(CActionComposite *composite, CSVGElement *group, CSVGElement *child);
    CActionHistory &history() { return m_history; }

    // Flags and simple state.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool isSceneDirty() const { return m_sceneDirty; }
    void setSceneDirty(bool dirty, bool notify);
    int currentTool() const { return m_currentTool; }
    bool isDrawingTool() const;
    bool isPositionColorShown() const { return m_showPositionColour; }
    bool isCommentShown() const { return m_showComment; }
    bool isGridShown() const { return m_showGrid; }
    bool isRulerShown() const { return m_showRuler; }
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
    CSVGMatrix viewMatrix() const { return m_viewMatrix; }
    CSVGMatrix pageMatrix() const { return m_pageMatrix; }
    void setPageMatrix(const CSVGMatrix &m) { m_pageMatrix = m; }
    double snapTolerance() const { return m_snapTolerance; }
    QVector<CSVGElement *> collectElements() const;
    bool hasTearLine() const;

    static bool lessByOrder(const CSVGElement *a, const CSVGElement *b);
    static bool rectLessX(const CSVGRect &a, const CSVGRect &b) { return a.x < b.x; }
    static bool rectLessY(const CSVGRect &a, const CSVGRect &b) { return a.y < b.y; }

    // Reading.
    bool openFile(const QString &path);
    bool loadFromText(const QString &text, bool ungroupSingleGroup);
    void parseXml(const QString &text, CSVGElement *parent);
    // Why the last openFile failed; empty after success.
    QString lastError() const { return m_lastError; }

    // Writing the whole drawing.
    QString toSvgText();
    QString serialize();
    void writeRootNamespaces();

    static const QString &declaration();

signals:
    void selectionChanged();
    void stateChanged();
    void toolChanged();
    void elementRemoved(CSVGElementShape *shape);

private:
    friend class CSVGElement;
    // Drops a dying element from the selection and the id table without emitting anything.
    void forgetElement(CSVGElement *element);
    QString generateId(const QString &tag);
    void selectTarget(CSVGElement *element, const QColor &colour);

    bool m_idRegistrationOn = true;
    QMap<QString, CSVGElement *> m_idTable;
    QSet<QString> m_usedIds;
    QSet<QString> m_intersectingIds;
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
    int m_canvasWidth = 15000;
    int m_canvasHeight = 1520;
    int m_idCounter = 0;
    bool m_needsNumbering = false;
    CSVGElement *m_root = nullptr;
    QList<CSVGElement *> m_selection;
    CSVGElement *m_pickedElement = nullptr;
    CSVGMatrix m_viewMatrix;
    CSVGMatrix m_pageMatrix;
    QRectF m_pageRect;
    bool m_showGrid = true;
    bool m_showRuler = true;
    int m_currentTool = 0;
    bool m_sceneDirty = false;
    CActionHistory m_history;
    CActionComposite *m_openComposite = nullptr;
    int m_textCursor = -1;
    bool m_showPositionColour = false;
    bool m_showComment = false;
    double m_snapTolerance = 5.0;
    QJsonArray m_customPositions;
    QString m_lastError;
    bool m_fromNetwork = false;
};
