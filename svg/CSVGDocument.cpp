#include "CSVGDocument.h"
#include "CActionAttr.h"
#include "CActionComposite.h"
#include "CActionGroup.h"
#include "CActionUnGroup.h"
#include "svg/context/CSVGContext.h"
#include "CSVGElementStyle.h"
#include "CSVGElementStyleable.h"
#include "CSVGModelFactory.h"
#include "CSVGShapeFactory.h"
#include "DocumentWriter.h"
#include "PlotOutput.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// Tags whose element classes carry their own type id; every other tag is a plain node of type 0.
bool hasOwnClass(int typeId)
{
    using namespace CSVGElementType;
    static const int ids[] = {Cdata, Comment, Doctype, A, Circle, ClipPath, Defs, Ellipse, G, Image, Line,
                              LinearGradient, Path, Pattern, Polygon, Polyline, RadialGradient, Rect, Script,
                              Stop, Style, Svg, Switch, Symbol, Text, Tspan, Use, TextContent};
    return std::find(std::begin(ids), std::end(ids), typeId) != std::end(ids);
}

// Elements that are never drawn or hit on their own.
bool startsUnrendered(int typeId)
{
    using namespace CSVGElementType;
    static const int ids[] = {Defs, ClipPath, Symbol, Pattern, LinearGradient, RadialGradient, Tspan, TextContent};
    return std::find(std::begin(ids), std::end(ids), typeId) != std::end(ids);
}

// A node of the tree made by the factory; the element classes of the drawable kinds derive
// from CSVGElement themselves.
class CSVGPlainElement : public CSVGElement
{
public:
    CSVGPlainElement(CSVGDocument *doc, const QString &tag, quint16 typeId, bool rendered)
        : CSVGElement(doc, tag, typeId)
    {
        if (!rendered)
            setRendered(false);
    }
};
} // namespace

CSVGDocument::CSVGDocument() : CSVGElement(this, QStringLiteral("document"), CSVGElementType::Document)
{
    const QSize canvas = CSVGContext::instance().canvasSize();
    m_canvasWidth = canvas.width();
    m_canvasHeight = canvas.height();
    newDocument();
}

CSVGDocument::~CSVGDocument()
{
    clear();
}

CSVGElement *CSVGDocument::ownerSVGElement()
{
    return m_root;
}

void CSVGDocument::clear()
{
    m_readTextLength = 0;
    // The drawing moves on first: the cells its elements keep are of the one
    // before, so the grid goes whole and they leave it without visiting it.
    ++m_drawingGeneration;
    freeGrid();
    m_selection.clear();
    emptyIdTable();
    m_usedIds.clear();
    m_supersededIds.clear();
    m_pendingIdElement = nullptr;
    m_intersectingIds.clear();
    ++m_intersectingRevision;
    deleteAllChildren();
    m_root = nullptr;
    m_openComposite = nullptr;
    m_history.clear();
    if (m_session)
        m_session->forgetGesture();
    m_modified = false;
    m_sceneDirty = true;
}

void CSVGDocument::newDocument()
{
    CSVGElement *root = createElement(QStringLiteral("svg"));
    root->setAttribute(QStringLiteral("viewBox"),
                       QStringLiteral("0 0 %1 %2").arg(m_canvasWidth).arg(m_canvasHeight), false);
    m_root = root;
    addChild(root, true, false);
}

CSVGElement *CSVGDocument::createElement(const QString &tag)
{
    if (tag.isEmpty())
        return nullptr;
    const int typeId = CSVGContext::instance().tagId(tag);
    m_needsNumbering = true;
    if (CSVGElement *shape = createShapeElement(this, typeId))
        return shape;
    if (CSVGElement *element = createModelElement(this, typeId))
        return element;
    if (typeId >= CSVGElementType::Cdata && typeId <= CSVGElementType::TextContent && hasOwnClass(typeId))
        return new CSVGPlainElement(this, tag, static_cast<quint16>(typeId), !startsUnrendered(typeId));
    return new CSVGPlainElement(this, tag, 0, true);
}

void CSVGDocument::registerId(CSVGElement *element, const QString &id)
{
    if (!m_idRegistrationOn || !element)
        return;
    // A style sheet that arrives with a pasted or imported subtree joins this document's list.
    if (element->typeId() == CSVGElementType::Style)
        addStyleElement(dynamic_cast<CSVGElementStyle *>(element));
    enterId(element, id);
}

void CSVGDocument::noteIdNumber(const QString &id)
{
    const int underscore = id.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        const int n = CSVGContext::textToInt(QStringView(id).mid(underscore + 1));
        if (m_idCounter <= n && n < std::numeric_limits<int>::max())
            m_idCounter = n + 1;
    }
}

void CSVGDocument::noteEnteredIdNumber(const QString &id)
{
    const int underscore = id.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0 || underscore == id.size() - 1)
        return;
    quint64 n = 0;
    for (int i = underscore + 1; i < id.size(); ++i) {
        const ushort c = id.at(i).unicode();
        if (c < '0' || c > '9')
            return;
        // Too long to be a number a generated id reaches: every number is taken as possible.
        if (i - underscore > 18) {
            n = std::numeric_limits<quint64>::max();
            break;
        }
        n = n * 10 + (c - '0');
    }
    m_largestEnteredIdNumber = std::max(m_largestEnteredIdNumber, n);
}

void CSVGDocument::emptyIdTable()
{
    m_idTable.clear();
    ++m_idTableGeneration;
    m_largestEnteredIdNumber = 0;
}

void CSVGDocument::enterId(CSVGElement *element, const QString &id)
{
    ++m_idTableGeneration;
    // The element leaves the entry of its former id, which stays used.
    if (!element->m_registeredId.isEmpty() && element->m_registeredId != id) {
        retireId(element);
        element->m_registeredId.clear();
    }
    if (id.isEmpty())
        return;
    noteIdNumber(id);
    noteEnteredIdNumber(id);
    // One look-up: a drawing read enters every one of its ids here.
    CSVGElement *before = m_idTable.insert(id, element);
    if (before && before != element)
        before->m_registeredId.clear();
    element->m_registeredId = id;
}

bool CSVGDocument::retireId(CSVGElement *element)
{
    if (!m_idTable.remove(element->m_registeredId, element))
        return false;
    m_usedIds.insert(element->m_registeredId);
    return true;
}

void CSVGDocument::unregisterElement(CSVGElement *element)
{
    if (!element || element->m_registeredId.isEmpty())
        return;
    if (m_idTable.value(element->m_registeredId) == element) {
        retireId(element);
        ++m_idTableGeneration;
    }
    element->m_registeredId.clear();
}

void CSVGDocument::unregisterSubtree(CSVGElement *element)
{
    if (!element)
        return;
    unregisterElement(element);
    for (CSVGElement *child : element->children())
        unregisterSubtree(child);
}

CSVGElement *CSVGDocument::getElementById(const QString &id) const
{
    if (id.isEmpty())
        return nullptr;
    return m_idTable.value(id);
}

bool CSVGDocument::holdsElementUnderId(const CSVGElement *element, const QString &id) const
{
    // The table stamps what it holds; the stamp is under the registered id.
    return !id.isEmpty() && m_idTable.holds(element) && element->m_registeredId == id;
}

namespace {
// tag + "_" + number into text, reusing its room.
void writeGeneratedId(QString &text, const QString &tag, quint64 number)
{
    char digits[24];
    int n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    text.resize(0);
    text += tag;
    text += QLatin1Char('_');
    text += QLatin1String(digits + sizeof digits - n, n);
}
// One process-wide id counter; documents on worker threads draw from it too.
std::atomic<quint64> g_idCounter{0};
} // namespace

QString CSVGDocument::generatedId(const QString &tag, quint64 number)
{
    thread_local QString text;
    writeGeneratedId(text, tag, number);
    return QString(text.constData(), text.size());
}

quint64 CSVGDocument::reserveGeneratedId(CSVGElement *element, const QString &tag)
{
    // An element made before has its id entered first, as if it had been entered when made.
    settlePendingId();
    thread_local QString candidate;
    quint64 n = 0;
    do {
        n = ++g_idCounter;
        writeGeneratedId(candidate, tag, n);
        // Above every number an entered id ends with, the candidate is in no entry.
    } while (n <= m_largestEnteredIdNumber && getElementById(candidate));
    if (m_deferGeneratedIds && m_idRegistrationOn) {
        // The start tag may give an id of its own: the generated one is made
        // only if it does not (settlePendingId), but counts at once.
        noteIdNumber(candidate);
        m_pendingIdElement = element;
        m_pendingIdNumber = n;
        return 0;
    }
    return n;
}

void CSVGDocument::settlePendingId()
{
    CSVGElement *element = m_pendingIdElement;
    if (!element)
        return;
    m_pendingIdElement = nullptr;
    const QString id = generatedId(element->m_tag, m_pendingIdNumber);
    element->m_attributes.insert(static_cast<quint16>(CSVGElement::idKey()), id);
    enterId(element, id);
}

void CSVGDocument::supersedePendingId(CSVGElement *element)
{
    if (element != m_pendingIdElement)
        return;
    m_pendingIdElement = nullptr;
    m_supersededIds.push_back(SupersededId{m_pendingIdNumber, element->m_tag});
}

void CSVGDocument::enterSupersededIds() const
{
    if (m_supersededIds.empty())
        return;
    for (const SupersededId &used : m_supersededIds)
        m_usedIds.insert(generatedId(used.tag, used.number));
    m_supersededIds.clear();
    m_supersededIds.shrink_to_fit();
}

bool CSVGDocument::isIdUsed(const QString &id) const
{
    enterSupersededIds();
    return m_idTable.contains(id) || m_usedIds.contains(id);
}

QSet<QString> CSVGDocument::usedIds() const
{
    enterSupersededIds();
    QSet<QString> all = m_usedIds;
    all.reserve(m_usedIds.size() + m_idTable.size());
    m_idTable.forEachElement([&all](const CSVGElement *element) { all.insert(element->m_registeredId); });
    return all;
}

QString CSVGDocument::generateId(const QString &tag)
{
    QString id;
    do {
        id = tag + QLatin1Char('_') + QString::number(m_idCounter++);
    } while (isIdUsed(id));
    m_usedIds.insert(id);
    return id;
}

QVector<CSVGElement *> CSVGDocument::numberInDocumentOrder()
{
    QVector<CSVGElement *> all;
    if (!m_root)
        return all;
    m_root->collectDescendants(all, true);
    int counter = 0;
    for (CSVGElement *e : qAsConst(all))
        e->setOrderNumber(++counter);
    return all;
}

void CSVGDocument::ensureIds()
{
    if (!m_root)
        return;
    for (CSVGElement *e : numberInDocumentOrder()) {
        if (e->getId().isEmpty())
            e->setAttribute(QStringLiteral("id"), generateId(e->tagName()), false);
    }
    // Cells keep document order for the hit test's top-down walk.
    sortGridCells();
}

CSVGElementShape *CSVGDocument::asShape(CSVGElement *element) const
{
    return (element && element->isShape()) ? element->toShape() : nullptr;
}

void CSVGDocument::forgetElement(CSVGElement *element)
{
    m_selection.forget(element);
    dropFromCells(element);
    if (!m_gridDueTops.isEmpty())
        m_gridDueTops.remove(element);
    if (m_session)
        m_session->forgetPaintedShape(element);
    if (m_pendingIdElement == element)
        m_pendingIdElement = nullptr;
    if (!element->m_registeredId.isEmpty() && retireId(element))
        ++m_idTableGeneration;
}

void CSVGDocument::selectElement(CSVGElement *element, const QColor &colour)
{
    if (m_selection.select(element, colour, m_root))
        emit selectionChanged();
}

void CSVGDocument::deselectElement(CSVGElement *element)
{
    m_selection.deselect(element);
}

void CSVGDocument::clearSelection()
{
    const QList<CSVGElement *> selected = m_selection.elements();
    const bool quiet = restoresForTheCanvasPass();
    for (CSVGElement *e : selected) {
        if (quiet)
            notePaintChange(e);
        else
            e->emitChanged();
    }
    m_selection.clear();
    if (m_session)
        m_session->toolState().activeHandle = HighlightNode();
    endTransaction();
    m_textCursor = -1;
    m_selection.resetBounds();
    emit selectionChanged();
}

void CSVGDocument::selectAll()
{
    clearSelection();
    if (!m_root)
        return;
    for (CSVGElement *child : m_root->children()) {
        if (child->isShape())
            selectElement(child, QColor(Qt::green));
    }
}

void CSVGDocument::clearHoverHighlight()
{
    m_selection.forgetPicked();
}

void CSVGDocument::beginTransaction()
{
    if (m_openComposite)
        return;
    m_openComposite = new CActionComposite(this);
    m_history.push(m_openComposite);
    for (CSVGElement *e : m_selection.elements())
        m_openComposite->add(new CActionAttr(this, e, QStringLiteral("transform")));
}

void CSVGDocument::endTransaction()
{
    if (!m_openComposite)
        return;
    for (CActionBase *action : m_openComposite->actions()) {
        if (action->kind() == 4)
            action->recordNewState();
    }
    m_openComposite = nullptr;
}

bool CSVGDocument::lessByOrder(const CSVGElement *a, const CSVGElement *b)
{
    return a && b && a->orderNumber() < b->orderNumber();
}

void CSVGDocument::groupSelection()
{
    if (m_selection.size() < 2 || !m_root)
        return;
    ensureIds(); // document order numbers for the sort
    m_selection.sort(lessByOrder);
    CSVGElement *group = createElement(QStringLiteral("g"));
    m_root->addChild(group, false, true);
    for (CSVGElement *e : m_selection.elements()) {
        if (e->parent())
            e->parent()->detachChild(e);
        group->addChild(e, false, true);
    }
    group->updateMatrix(nullptr, true);
    clearSelection();
    selectElement(group, QColor(Qt::green));
    m_history.push(new CActionGroup(this, group));
    emitChanged();
    m_sceneDirty = true;
}

void CSVGDocument::pushGroupStyle(CActionComposite *composite, CSVGElement *group, CSVGElement *child)
{
    if (!group || !child)
        return;
    static const char *const names[] = {"fill", "fill-opacity", "stroke", "stroke-opacity", "opacity"};
    for (const char *n : names) {
        const QString name = QString::fromLatin1(n);
        const QString groupValue = group->getAttribute(name);
        if (groupValue.isEmpty() || !child->getAttribute(name).isEmpty())
            continue;
        auto *action = new CActionAttr(this, child, name);
        child->setAttribute(name, groupValue, true);
        action->recordNewState();
        if (composite)
            composite->add(action);
        else
            delete action;
    }
}

void CSVGDocument::ungroupSelection()
{
    bool anyGroup = false;
    for (CSVGElement *e : m_selection.elements())
        anyGroup = anyGroup || e->typeId() == CSVGElementType::G;
    if (!anyGroup)
        return;
    auto *composite = new CActionComposite(this);
    m_history.push(composite);
    const QList<CSVGElement *> selected = m_selection.elements();
    clearSelection();
    for (int i = selected.size() - 1; i >= 0; --i) {
        CSVGElement *group = selected.at(i);
        if (group->typeId() != CSVGElementType::G || !group->parent())
            continue;
        CSVGElement *parent = group->parent();
        // Paint given in the group's "style" reaches the children as plain values.
        if (group->isStyleable())
            static_cast<CSVGElementStyleable *>(group)->flattenStyleAttributes();
        composite->add(new CActionUnGroup(this, group));
        const CSVGMatrix groupMatrix = group->transformMatrix();
        const QVector<CSVGElement *> children = group->children();
        for (int c = children.size() - 1; c >= 0; --c) {
            CSVGElement *child = children.at(c);
            group->detachChild(child);
            parent->insertAfter(child, group, false);
            if (child->isShape()) {
                pushGroupStyle(composite, group, child);
                CSVGMatrix m = groupMatrix;
                m.multiply(child->transformMatrix());
                child->setAttribute(QStringLiteral("transform"), m.toString(), true);
                child->updateMatrix(nullptr, true);
                selectElement(child, QColor(Qt::green));
            }
        }
        parent->removeChild(group, true);
    }
    emitChanged();
    m_sceneDirty = true;
}

void CSVGDocument::flipIntersectingIds(const QVector<QString> &off, const QVector<QString> &on)
{
    for (const QString &id : off)
        m_intersectingIds.remove(id);
    for (const QString &id : on)
        m_intersectingIds.insert(id);
    if (!off.isEmpty() || !on.isEmpty())
        emit intersectionMarksFlipped(off + on);
}

void CSVGDocument::setSceneDirty(bool dirty, bool notify)
{
    if (notify)
        emitChanged();
    m_sceneDirty = dirty;
}

void CSVGDocument::setTool(int tool)
{
    if (tool == m_currentTool)
        return;
    m_currentTool = tool;
    emit toolChanged();
}

bool CSVGDocument::isDrawingTool() const
{
    const int t = m_currentTool;
    return t == 21 || t == 22 || t == 23 || (t >= 27 && t <= 31);
}

void CSVGDocument::setPageRect(const QRectF &rect)
{
    m_pageRect = rect;
    if (!m_root)
        return;
    m_root->setAttribute(QStringLiteral("width"), QStringLiteral("%1mm").arg(rect.width(), 0, 'g', 6), true);
    m_root->setAttribute(QStringLiteral("height"), QStringLiteral("%1mm").arg(rect.height(), 0, 'g', 6), true);
    // The drawing's units are millimetres: a viewBox left at the old size
    // would show the drawing scaled in every other SVG viewer.
    if (rect.width() > 0 && rect.height() > 0)
        m_root->setAttribute(QStringLiteral("viewBox"),
                             QStringLiteral("%1 %2 %3 %4")
                                 .arg(rect.x(), 0, 'g', 6)
                                 .arg(rect.y(), 0, 'g', 6)
                                 .arg(rect.width(), 0, 'g', 6)
                                 .arg(rect.height(), 0, 'g', 6),
                             true);
}

QString CSVGDocument::pageSizeText(const QString &name) const
{
    if (!m_root)
        return QString();
    const QString text = m_root->getAttribute(name);
    // A root without a size of its own (only a viewBox), or with a percentage, is as large
    // as the canvas that the reader took from its viewBox.
    if (text.isEmpty() || text.contains(QLatin1Char('%')))
        return QString::number(name == QLatin1String("width") ? m_canvasWidth : m_canvasHeight);
    return text;
}

double CSVGDocument::documentWidth() const
{
    return m_root ? CSVGContext::textToNumber(pageSizeText(QStringLiteral("width"))) : 0.0;
}

double CSVGDocument::documentHeight() const
{
    return m_root ? CSVGContext::textToNumber(pageSizeText(QStringLiteral("height"))) : 0.0;
}

void CSVGDocument::setFilePath(const QString &path)
{
    m_baseFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
}

QVector<CSVGElement *> CSVGDocument::collectElements() const
{
    QVector<CSVGElement *> all;
    if (m_root)
        m_root->collectDescendants(all, true);
    return all;
}

namespace {
// The walk of hasTearLine, with the attribute's key looked up once: a drag's first
// step asks this of every element of the drawing.
bool tearLineBelow(const CSVGElement *element, quint16 key)
{
    for (const CSVGElement *e : element->children()) {
        if (e->isShape() && e->isTearLine(key))
            return true;
        if (tearLineBelow(e, key))
            return true;
    }
    return false;
}
} // namespace

bool CSVGDocument::hasTearLine() const
{
    const int key = CSVGContext::instance().attributeId(QStringLiteral("tear_line"));
    return key >= 0 && tearLineBelow(this, static_cast<quint16>(key));
}

void CSVGDocument::setSession(EditSession *session)
{
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &EditSession::stateChanged, this, &CSVGDocument::stateChanged);
}

QString CSVGDocument::toSvgText(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                                int lastFrame, bool plotEnd)
{
    if (!clip.isEmpty())
        return DocumentWriter::declaration() +
               PlotOutput::plotText(this, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
    // The declaration goes first into the one text: appending the written
    // text to it would hold the whole drawing's text twice.
    return DocumentWriter(*this).text(DocumentWriter::declaration());
}

QString CSVGDocument::serialize(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                                int lastFrame, bool plotEnd)
{
    if (!clip.isEmpty())
        return PlotOutput::plotText(this, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
    return DocumentWriter(*this).text();
}

void CSVGDocument::writeRootNamespaces()
{
    DocumentWriter::writeRootNamespaces(m_root);
}
