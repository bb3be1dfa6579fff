#pragma once

#include "CSVGAttributeList.h"
#include "NamedAttributeList.h"
#include "svg/context/CSVGMatrix.h"
#include "svg/context/CSVGRect.h"
#include "svg/context/CSVGElementType.h"
#include "svg/context/SmallBlockPool.h"
#include "geometry/ShapeCellList.h"
#include "geometry/ShapeIndex.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <set>

class CSVGDocument;
class CSVGElementShape;
class KnownAttributeKey;

// Base of every node of a drawing: tree structure, attributes keyed by attribute id,
// text, accumulated transform, change flags and writing of one element as SVG text.
class CSVGElement : public QObject
{
    Q_OBJECT
public:
    CSVGElement(CSVGDocument *document, const QString &tag, quint16 typeId);
    ~CSVGElement() override;

    // Elements come from the model's pool: a drawing holds very many of them.
    static void *operator new(std::size_t size) { return SmallBlockPool::take(size); }
    static void operator delete(void *block, std::size_t size) noexcept { SmallBlockPool::giveBack(block, size); }

    virtual CSVGElement *clone(bool deep);
    virtual CSVGElement *cloneByAttributes(bool deep);
    virtual void invalidateCache();
    virtual void setAttribute(const QString &name, const QString &value, bool markModified);
    virtual QString getAttribute(const QString &name) const;
    virtual bool removeAttribute(const QString &name);
    virtual bool removeAllAttributes();
    virtual QString text() const;
    virtual void setText(const QString &text, bool markModified);
    virtual CSVGElement *ownerSVGElement();
    virtual bool writeXml(QString &out, int indent, const CSVGRect &clip);
    // writeXml in halves, for a writer that walks the children itself: the opening
    // writes the whole element and returns false unless children follow, at childIndent.
    bool writeOpening(QString &out, int indent, int &childIndent);
    void writeClosing(QString &out, int indent, int childIndent);
    virtual bool isShape() const;
    virtual bool isGroup() const;
    virtual bool isStyleable() const;
    virtual std::set<QString> attributeNames() const;
    virtual void updateMatrix(CSVGElement *parentElement, bool emitSignal);
    // For an element without children whose own transform is known: the matrix
    // updateMatrix would build, without reading the transform text back.
    void placeWithTransform(const CSVGMatrix &own);
    virtual void normalizeTransform();
    virtual bool isTearLine() const;
    // The same with the key of "tear_line" looked up already.
    bool isTearLine(quint16 key) const;
    // getAttribute's answer for a name no override answers on its own (none of the
    // style properties, nor a stop's offset), with the name's id looked up once.
    QString plainAttribute(const KnownAttributeKey &key) const;
    virtual void emitChanged();
    virtual void finishParsing();
    // The drawable-element view of this element; null for elements that are not shapes.
    virtual CSVGElementShape *toShape();

    quint16 typeId() const { return m_typeId; }
    QString tagName() const { return m_tag; }
    CSVGDocument *ownerDocument() const { return m_document; }
    CSVGElement *parent() const { return m_parent; }
    int childCount() const { return m_children.size(); }
    CSVGElement *childAt(quint32 index) const;
    const QVector<CSVGElement *> &children() const { return m_children; }
    CSVGElement *nextSibling() const;
    CSVGElement *previousSibling() const;
    QString getId() const;
    double getAttributeNumber(const QString &name) const;
    void setAttributeNumber(const QString &name, double value, bool markModified);
    bool hasAttribute(const QString &name) const;
    static bool isStyleAttribute(const QString &name);
    CSVGMatrix transformMatrix() const;
    CSVGMatrix composeTransform(const CSVGMatrix &base) const;
    CSVGMatrix matrix() const { return m_matrix; }
    QString startTag();
    static void writeIndent(QString &out, int count);
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty);
    void markDescendantsDirty();
    bool isGeometryDirty() const { return m_geometryDirty; }
    void setGeometryDirty(bool dirty) { m_geometryDirty = dirty; }
    void markGeometryDirty();
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool isRendered() const { return m_rendered; }
    int orderNumber() const { return m_orderNumber; }
    void setOrderNumber(int n) { m_orderNumber = n; }
    // The tag and attribute names with a prefix ("xlink:href") in the subtree: the
    // names whose namespaces the root declares.
    void collectPrefixedNames(QSet<QString> &names) const;
    // The same for the element's own names, without its children's.
    void collectOwnPrefixedNames(QSet<QString> &names) const;
    void collectDescendants(QVector<CSVGElement *> &list, bool includeSelf);

    bool addChild(CSVGElement *child, bool registerIds, bool markModified);
    bool prependChild(CSVGElement *child, bool registerIds, bool markModified);
    bool appendChild(CSVGElement *child, bool markModified);
    bool insertAfter(CSVGElement *child, CSVGElement *reference, bool registerIds);
    bool insertBefore(CSVGElement *child, CSVGElement *reference, bool registerIds, bool markModified);
    bool removeChild(CSVGElement *child, bool markModified);
    // As removeChild, but the subtree's ids stay entered: for an element moved within
    // its drawing, put back with addChild without registering.
    bool removeChildKeepingIds(CSVGElement *child, bool markModified);
    bool detachChild(CSVGElement *child);
    void removeFromParent(bool markModified);
    bool deleteChild(CSVGElement *child);
    void deleteAllChildren();
    void registerIds();

    // Escapes the characters that would break an attribute value or text.
    static QString escapeText(const QString &text);
    // Appends the text with the four markup characters escaped, without a
    // copy of its own.
    static void appendEscaped(QString &out, const QString &text);
    static void appendEscaped(QString &out, QLatin1String text);
    // The indent that writeXml receives inside character data: no layout white space at all.
    static constexpr int InlineIndent = -1;

signals:
    void changed();

protected:
    // Notes that changed() has a receiver: until one connects, emitting it is skipped
    // (Qt's check reads the object's private data, which a pass over a large drawing
    // would fetch from memory for every shape).
    void connectNotify(const QMetaMethod &signal) override;
    void setRendered(bool rendered);
    // As setAttribute for an attribute of the vocabulary that is no id, transform or style
    // property, given as 7-bit text in bytes: kept as they are.
    void setPlainAttributeBytes(quint16 key, QByteArray &&bytes, bool markModified);
    // CSVGElement::setAttribute with the name's vocabulary id (knownAttributeId) found already.
    void setAttributeWithKey(int key, const QString &name, const QString &value, bool markModified);
    static int transformKey();
    void transformChanged();
    // An attribute's value kept as bytes (long 7-bit text); null when missing or kept wide.
    const QByteArray *narrowAttribute(quint16 key) const { return m_attributes.narrowBytes(key); }
    // Text of nodes that keep their own markup (comments, CDATA, DOCTYPE) is written as is.
    bool keepsMarkup() const;
    // Text elements and elements holding text runs: their content is written without the
    // indents and line feeds of the layout, which a reader would take as characters.
    bool holdsCharacterData() const;

private:
    // The parent's matrix (none: the identity) times the element's own transform.
    void placeUnder(const CSVGElement *parent, const CSVGMatrix &own);
    void placeChild(CSVGElement *child);
    bool takeOutChild(CSVGElement *child, bool markModified, bool retireIds);
    void adoptSubtree(CSVGDocument *document);
    void markModifiedAndDirty(bool markModified);
    // Tells the document its text would differ now.
    void noteContentChange();
    static int idKey();
    int indexOfChild(const CSVGElement *child) const;
    void appendStartTag(QString &out) const;
    const QString *namedValue(const QString &name) const;

    // The small members together: a drawing holds very many elements.
    quint16 m_typeId;
    bool m_rendered = true;
    bool m_dirty = true;
    bool m_geometryDirty = true;
    bool m_locked = false;
    // Set once anything connected to changed(); never cleared.
    bool m_changedFollowed = false;
    int m_orderNumber = 0;
    // While the document's shape index takes many shapes at once: this one's place in its list.
    int m_gridBatchIndex = -1;
    // The drawing whose shape index m_gridCells belong to (the document's drawing
    // generation, its low bits): a drawing emptied drops its index whole, and
    // the cells an element kept from it are then no longer its own.
    quint32 m_cellsDrawing = 0;
    // The round of the id table that holds this element; 0 when none does.
    quint32 m_idTableRound = 0;
    QString m_tag;
    CSVGDocument *m_document;
    CSVGElement *m_parent = nullptr;
    QVector<CSVGElement *> m_children;
    QString m_text;
    CSVGAttributeList m_attributes;
    // Attributes of names outside the vocabulary, written after the others; made only
    // for an element that has some.
    std::unique_ptr<NamedAttributeList> m_namedAttributes;
    QString m_startTagCache;
    CSVGMatrix m_matrix;
    // The id under which the document's id table holds this element, if any.
    QString m_registeredId;
    // The squares of the document's shape index this shape lies over.
    ShapeCellList<ShapeIndex<CSVGElement *>::Cell> m_gridCells;

    friend class CSVGDocument;
    friend class CSVGIdTable;
    friend class DocumentIds;
    friend class DocumentShapeIndex;
    friend class ElementTreeCopy;
};
