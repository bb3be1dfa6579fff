/*
 * Implements one node of the drawing tree: a tag, attributes, text and an ordered list of owned
 * children, with the edits, matrices and XML writing that work on them. Attributes whose names the
 * vocabulary knows sit under a numeric key and the others in a list by name, so reads look in both
 * places, the key first. Changes to attributes or text empty the cached start tag and tell the
 * document, which also holds the id table and the shape index. Children enter the tree through
 * placeChild, which hands them the document before anything is reported about them. Writing
 * recurses from writeXml through writeOpening, the children and writeClosing.
 */
#include "CSVGElement.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/KnownAttributeKey.h"
#include "CSVGDocument.h"
#include "DocumentWriter.h"
#include "CSVGElementShape.h"

#include <QMetaMethod>
#include <QVarLengthArray>

#include <algorithm>

CSVGElement::CSVGElement(CSVGDocument *document, const QString &tag, quint16 typeId)
    : QObject(nullptr), m_typeId(typeId), m_tag(tag), m_document(document)
{
    // The document is an element itself and passes through this constructor too. It gets no
    // generated id, and neither does an element made without a document.
    if (!document || tag == QLatin1String("document"))
        return;
    // adoptSubtree raises the same flag, so it is set whether a "use" is made in a document or
    // moved into it later.
    if (typeId == CSVGElementType::Use)
        document->m_referencesMade = true;
    const quint64 n = document->ids().reserveGenerated(this, tag);
    if (n == 0)
        return; // made once the start tag is read
    const QString id = DocumentIds::generatedText(tag, n);
    // Stored and registered directly: the change notices and flags that setAttribute deals with
    // are not wanted for an element still being built.
    m_attributes.insert(static_cast<quint16>(idKey()), id);
    document->registerId(this, id);
}

CSVGElement::~CSVGElement()
{
    // For the document itself m_document may point back to this same object, which must not be
    // asked to forget itself while it is being destroyed.
    const bool isDocument = m_document && static_cast<CSVGElement *>(m_document) == this;
    if (m_document && !isDocument)
        m_document->forgetElement(this);
    // A deleted element never stays in its parent's list.
    if (m_parent) {
        m_parent->noteContentChange();
        m_parent->m_children.removeOne(this);
        m_parent->markGeometryDirty();
        m_parent = nullptr;
    }
    // Taken over, not copied: clearing a list still shared with a copy would copy it first.
    QVector<CSVGElement *> children;
    children.swap(m_children);
    for (CSVGElement *child : qAsConst(children)) {
        // With the parent pointer cleared, the child's own destructor skips the search in the
        // parent's list, so deleting many children stays linear.
        child->m_parent = nullptr;
        delete child;
    }
}

// Copies both attribute lists whole and then empties the id, so the copy does not carry the id of
// its source. An empty value is skipped when the start tag is written and when ids are registered.
// A deep copy does the same for each child, so no id inside the copied subtree is repeated either.
CSVGElement *CSVGElement::clone(bool deep)
{
    CSVGElement *copy = m_document->createElement(m_tag);
    if (!copy)
        return nullptr;
    // Read before the attributes are overwritten, because the assignment below replaces the
    // generated id with the one of the source.
    const QString generatedId = copy->getId();
    copy->m_attributes = m_attributes;
    if (m_namedAttributes)
        copy->m_namedAttributes = std::make_unique<NamedAttributeList>(*m_namedAttributes);
    copy->m_startTagCache.clear();
    copy->m_registeredId = generatedId; // still entered under the generated id until reset below
    copy->setAttribute(QStringLiteral("id"), QString(), true);
    copy->setText(m_text, true);
    if (deep) {
        for (CSVGElement *child : m_children)
            copy->addChild(child->clone(true), true, true);
    }
    return copy;
}

// Unlike clone(), this sets the attributes one by one through setAttribute, the id among them, so
// the copy is registered under the same id as its source. Passing false throughout keeps the
// document's modified flag as it was.
CSVGElement *CSVGElement::cloneByAttributes(bool deep)
{
    CSVGElement *copy = m_document->createElement(m_tag);
    if (!copy)
        return nullptr;
    const CSVGContext &ctx = CSVGContext::instance();
    for (auto it = m_attributes.constBegin(); it != m_attributes.constEnd(); ++it)
        copy->setAttribute(ctx.attributeName(it.key()), it.value(), false);
    if (m_namedAttributes) {
        for (const NamedAttributeList::Entry &entry : m_namedAttributes->entries())
            copy->setAttribute(entry.name, entry.value, false);
    }
    copy->setText(m_text, false);
    if (deep) {
        for (CSVGElement *child : m_children)
            copy->addChild(child->cloneByAttributes(true), true, false);
    }
    return copy;
}

void CSVGElement::invalidateCache()
{
}

void CSVGElement::setAttribute(const QString &name, const QString &value, bool markModified)
{
    setAttributeWithKey(CSVGContext::instance().knownAttributeId(name), name, value, markModified);
}

// The key must be the one that belongs to the name; a negative key means the vocabulary does not
// hold the name. The id and the transform have effects beyond this element and are followed up
// after the value is stored. With markModified false the value still changes and the document
// still hears of new content, but neither the modified nor the dirty flag is set.
void CSVGElement::setAttributeWithKey(int key, const QString &name, const QString &value, bool markModified)
{
    if (key < 0) {
        // A name the vocabulary does not hold is kept by name on this element alone.
        if (name.isEmpty())
            return;
        if (!m_namedAttributes)
            m_namedAttributes = std::make_unique<NamedAttributeList>();
        m_namedAttributes->insert(name, value);
        m_startTagCache.clear();
        noteContentChange();
        markModifiedAndDirty(markModified);
        return;
    }
    // Entered in the vocabulary since it was set by name: one place for it.
    if (m_namedAttributes)
        m_namedAttributes->remove(name);
    if (key == idKey()) {
        m_attributes.insert(static_cast<quint16>(key), value);
    } else if (CSVGContext::instance().isStyleProperty(static_cast<quint32>(key))) {
        // Shared with the style list: one string for both.
        m_attributes.insert(static_cast<quint16>(key), value);
    } else {
        m_attributes.insertCompact(static_cast<quint16>(key), value);
    }
    if (key == idKey() && m_document) {
        m_document->ids().supersedePending(this);
        m_document->registerId(this, value);
        // A "use" may name this element now or may have lost its target.
        m_document->noteGeometryChange();
    }
    if (key == transformKey())
        transformChanged();
    m_startTagCache.clear();
    noteContentChange();
    markModifiedAndDirty(markModified);
}

// Takes over bytes that are already in narrow form; they are widened as Latin-1 when read or
// written. The id registration and the transform notice of setAttributeWithKey are not done here,
// so a caller storing one of those two keys has to see to them.
void CSVGElement::setPlainAttributeBytes(quint16 key, QByteArray &&bytes, bool markModified)
{
    if (m_namedAttributes)
        m_namedAttributes->remove(CSVGContext::instance().attributeName(key));
    m_attributes.insertBytes(key, std::move(bytes));
    m_startTagCache.clear();
    noteContentChange();
    markModifiedAndDirty(markModified);
}

// The key is looked up at the first call and kept for the rest of the run, so hot paths compare
// integers instead of names.
int CSVGElement::idKey()
{
    static const int key = CSVGContext::instance().attributeId(QStringLiteral("id"));
    return key;
}

int CSVGElement::transformKey()
{
    static const int key = CSVGContext::instance().attributeId(QStringLiteral("transform"));
    return key;
}

void CSVGElement::transformChanged()
{
    // The element's place in its parent's coordinates is part of the parent's bounds.
    if (m_parent)
        m_parent->markGeometryDirty();
}

// Null means that the name is not held here. A found pointer leads into the list, so use it before
// the attributes change again.
const QString *CSVGElement::namedValue(const QString &name) const
{
    return m_namedAttributes ? m_namedAttributes->find(name) : nullptr;
}

// A name may have entered the vocabulary after it was set by name on this element, so an
// unsuccessful look by key does not settle the answer. A missing attribute and one stored empty
// both come back as an empty string; hasAttribute tells them apart.
QString CSVGElement::getAttribute(const QString &name) const
{
    const int key = CSVGContext::instance().knownAttributeId(name);
    if (key >= 0 && m_attributes.contains(static_cast<quint16>(key)))
        return m_attributes.value(static_cast<quint16>(key));
    const QString *named = namedValue(name);
    return named ? *named : QString();
}

bool CSVGElement::hasAttribute(const QString &name) const
{
    const int key = CSVGContext::instance().knownAttributeId(name);
    return (key >= 0 && m_attributes.contains(static_cast<quint16>(key))) || namedValue(name);
}

// Answers true whether or not the name was held. The parent's bounds are marked only if a
// transform really went away, and the modified and dirty flags are left to the caller.
bool CSVGElement::removeAttribute(const QString &name)
{
    const int key = CSVGContext::instance().knownAttributeId(name);
    if (key >= 0 && m_attributes.remove(static_cast<quint16>(key)) > 0 && key == transformKey())
        transformChanged();
    if (m_namedAttributes)
        m_namedAttributes->remove(name);
    m_startTagCache.clear();
    noteContentChange();
    return true;
}

bool CSVGElement::removeAllAttributes()
{
    // Asked before the list is cleared, since afterwards nothing would show that there was a
    // transform.
    if (m_attributes.contains(static_cast<quint16>(transformKey())))
        transformChanged();
    m_attributes.clear();
    m_namedAttributes.reset();
    m_startTagCache.clear();
    noteContentChange();
    return true;
}

QString CSVGElement::text() const
{
    return m_text;
}

// The element turns dirty in any case; markModified decides only about the document's unsaved
// state. setAttribute differs: there the one argument governs both.
void CSVGElement::setText(const QString &text, bool markModified)
{
    m_text = text;
    setDirty(true);
    m_startTagCache.clear();
    noteContentChange();
    if (markModified && m_document)
        m_document->setModified(true);
}

// The search starts at the element itself, so an svg element is its own owner; nested ones give
// the nearest. Without any svg element above, the result is null.
CSVGElement *CSVGElement::ownerSVGElement()
{
    for (CSVGElement *e = this; e; e = e->m_parent) {
        if (e->m_typeId == CSVGElementType::Svg)
            return e;
    }
    return nullptr;
}

bool CSVGElement::keepsMarkup() const
{
    return m_typeId == CSVGElementType::Cdata || m_typeId == CSVGElementType::Comment || m_typeId == CSVGElementType::Doctype;
}

QString CSVGElement::escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

namespace {
ushort codeOf(QChar c)
{
    return c.unicode();
}
// Going through unsigned char keeps a byte above 127 in the range 128 to 255 instead of extending
// its sign.
ushort codeOf(char c)
{
    return static_cast<unsigned char>(c);
}
void appendRun(QString &out, const QChar *from, const QChar *to)
{
    out.append(from, int(to - from));
}
void appendRun(QString &out, const char *from, const char *to)
{
    out.append(QLatin1String(from, int(to - from)));
}
// UTF-16 text or 7-bit bytes, escaped alike.
// Whether a character below 128 is one of the four: one look-up for each character of
// the long values (path data) that hold none of them.
struct MarkupCharacters {
    bool is[128] = {};
    constexpr MarkupCharacters() { is['&'] = is['<'] = is['>'] = is['"'] = true; }
};
constexpr MarkupCharacters kMarkupCharacters;

// Copies the stretches between special characters in one piece each. For a<b the run "a" is
// appended at the second character, then &lt;, and the run restarts at "b", which the last append
// writes. Text without special characters goes out in a single append.
template <class Char> void appendEscapedRange(QString &out, const Char *begin, const Char *end)
{
    const Char *run = begin;
    for (const Char *p = begin; p != end; ++p) {
        const ushort u = codeOf(*p);
        // The range test has to come first: the table has 128 entries and wide text can hold any
        // code up to 65535.
        if (u >= 128 || !kMarkupCharacters.is[u])
            continue;
        appendRun(out, run, p);
        switch (u) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // Only the four marked characters get this far, so what remains for the default is the
        // quotation mark.
        default: out += QLatin1String("&quot;"); break;
        }
        run = p + 1;
    }
    appendRun(out, run, end);
}
} // namespace

void CSVGElement::appendEscaped(QString &out, const QString &text)
{
    appendEscapedRange(out, text.constData(), text.constData() + text.size());
}

void CSVGElement::appendEscaped(QString &out, QLatin1String text)
{
    appendEscapedRange(out, text.data(), text.data() + text.size());
}

// Leaves the tag open, without its closing bracket, so that writeOpening can still choose between
// an empty element and one with content. Attributes with empty values are left out, which is why
// setting a value to an empty string takes it out of the written drawing.
void CSVGElement::appendStartTag(QString &out) const
{
    const CSVGContext &ctx = CSVGContext::instance();
    out += QLatin1Char('<');
    out += m_tag;
    for (auto it = m_attributes.constBegin(); it != m_attributes.constEnd(); ++it) {
        const CSVGAttributeList::Entry &entry = it.entry();
        if (entry.isEmpty())
            continue;
        // By reference: a copy would count the vocabulary's shared string up and down
        // for every attribute written.
        const QString &name = ctx.attributeName(it.key());
        if (name.isEmpty())
            continue;
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        if (entry.isNarrow())
            appendEscaped(out, entry.narrowValue());
        else
            appendEscaped(out, entry.wideValue());
        out += QLatin1Char('"');
    }
    if (!m_namedAttributes)
        return;
    for (const NamedAttributeList::Entry &entry : m_namedAttributes->entries()) {
        if (entry.value.isEmpty())
            continue;
        out += QLatin1Char(' ');
        out += entry.name;
        out += QLatin1String("=\"");
        appendEscaped(out, entry.value);
        out += QLatin1Char('"');
    }
}

// An empty cache means "not built": a built one holds at least the opening bracket. Whatever
// changes an attribute must therefore clear the cache, or writeOpening would put out the old tag.
QString CSVGElement::startTag()
{
    if (m_startTagCache.isEmpty())
        appendStartTag(m_startTagCache);
    return m_startTagCache;
}

// Counts beyond the literal go out in pieces: with its 32 blanks, 70 is written as 32, 32 and 6.
// The subtraction takes off the terminating null, and a count of zero or less writes nothing.
void CSVGElement::writeIndent(QString &out, int count)
{
    static const char spaces[] = "                                ";
    const int chunk = int(sizeof spaces) - 1;
    for (; count > 0; count -= chunk)
        out += QLatin1String(spaces, std::min(count, chunk));
}

// Looks at this element's type and text and at its direct children only. Deeper levels need no
// look, since each element asks for itself when it is written.
bool CSVGElement::holdsCharacterData() const
{
    if (m_typeId == CSVGElementType::Text || m_typeId == CSVGElementType::Tspan || !m_text.isEmpty())
        return true;
    for (const CSVGElement *child : m_children) {
        if (child->m_typeId == CSVGElementType::TextNode)
            return true;
    }
    return false;
}

// Returns true when children and a closing tag are still to come, and false when the element is
// already complete. childIndent is set only in the first case.
bool CSVGElement::writeOpening(QString &out, int indent, int &childIndent)
{
    // Inside character data every blank would be read back as part of the text.
    const bool inlined = indent == InlineIndent;
    if (m_typeId == CSVGElementType::TextNode) {
        appendEscaped(out, m_text);
        return false;
    }
    if (keepsMarkup()) {
        // Comments, CDATA sections and document types carry their whole markup as text;
        // writing it unchanged keeps repeated saves from nesting it.
        writeIndent(out, indent);
        out += m_text;
        if (!inlined)
            out += QLatin1Char('\n');
        return false;
    }
    // These two tags get no indentation even where their surroundings are indented, because blanks
    // before them could be read back as text.
    if (m_tag != QLatin1String("tspan") && m_tag != QLatin1String("textcontent"))
        writeIndent(out, indent);
    // Straight into the output: a kept copy of every start tag would cost as
    // much memory as the written text.
    if (m_startTagCache.isEmpty())
        appendStartTag(out);
    else
        out += m_startTagCache;
    if (m_children.isEmpty() && m_text.isEmpty()) {
        out += inlined ? QLatin1String("/>") : QLatin1String("/>\n");
        return false;
    }
    // No line break follows, so the first child starts on the line of its parent's opening tag.
    out += QLatin1Char('>');
    appendEscaped(out, m_text);
    // Children of an element at indent 2 are written at 3, unless character data is involved. Once
    // an element is inlined all its descendants are too, as the value is handed down from level to
    // level.
    childIndent = inlined || holdsCharacterData() ? InlineIndent : indent + 1;
    return true;
}

void CSVGElement::writeClosing(QString &out, int indent, int childIndent)
{
    // Children that are not inlined end with a line break, so the closing tag begins a new line
    // and needs its own indentation. After inlined content it must follow directly, or the blanks
    // would become text.
    if (childIndent != InlineIndent && !m_children.isEmpty())
        writeIndent(out, indent);
    out += QLatin1String("</");
    out += m_tag;
    out += indent == InlineIndent ? QLatin1String(">") : QLatin1String(">\n");
}

// The clip applies to the direct children alone: an accepted child gets an empty rectangle and is
// written with everything below it. Under a clip, children that are not shapes are left out. The
// result is true on every path.
bool CSVGElement::writeXml(QString &out, int indent, const CSVGRect &clip)
{
    int childIndent = indent;
    if (!writeOpening(out, indent, childIndent))
        return true;
    const bool clipped = !clip.isEmpty();
    for (CSVGElement *child : m_children) {
        // With a clip rectangle only the shapes wholly inside it are written.
        if (clipped) {
            CSVGElementShape *shape = child->toShape();
            if (!shape || !clip.contains(shape->bounds()))
                continue;
        }
        child->writeXml(out, childIndent, CSVGRect());
        // The text may be handed on between two children, so code on this path must only append to
        // out and never go back to what was written earlier.
        if (m_document && m_document->m_streamingWriter)
            m_document->m_streamingWriter->flush(out);
    }
    writeClosing(out, indent, childIndent);
    return true;
}

bool CSVGElement::isShape() const
{
    return false;
}

bool CSVGElement::isGroup() const
{
    return false;
}

bool CSVGElement::isStyleable() const
{
    return false;
}

// Merges both lists into one sorted set. Names with empty values are included, although
// appendStartTag does not write them.
std::set<QString> CSVGElement::attributeNames() const
{
    std::set<QString> names;
    const CSVGContext &ctx = CSVGContext::instance();
    for (auto it = m_attributes.constBegin(); it != m_attributes.constEnd(); ++it) {
        const QString name = ctx.attributeName(it.key());
        if (!name.isEmpty())
            names.insert(name);
    }
    if (m_namedAttributes) {
        for (const NamedAttributeList::Entry &entry : m_namedAttributes->entries())
            names.insert(entry.name);
    }
    return names;
}

// Works from the top down: each child multiplies onto the matrix its parent has just stored, so
// this element has to be placed before the loop. A given parentElement stands in for m_parent for
// this element only. emitSignal also concerns this element only; the descendants report their
// change in any case.
void CSVGElement::updateMatrix(CSVGElement *parentElement, bool emitSignal)
{
    placeUnder(parentElement ? parentElement : m_parent, transformMatrix());
    for (CSVGElement *child : m_children)
        child->updateMatrix(nullptr, true);
    if (emitSignal)
        emitChanged();
}

// For a caller that already has the element's own matrix, so the transform text is not parsed
// again. The children are not placed anew; that takes updateMatrix.
void CSVGElement::placeWithTransform(const CSVGMatrix &own)
{
    placeUnder(m_parent, own);
}

// The stored matrix is the parent's total multiplied by the element's own, in that order, since
// matrix products cannot be swapped. Without a parent it starts from a fresh matrix.
void CSVGElement::placeUnder(const CSVGElement *parent, const CSVGMatrix &own)
{
    m_matrix = parent ? parent->m_matrix : CSVGMatrix();
    m_matrix.multiply(own);
}

// Replaces a list of transforms by the text of the single matrix it amounts to, here and in the
// whole subtree. Elements without a transform are not touched, while each rewritten one marks the
// document as modified.
void CSVGElement::normalizeTransform()
{
    const QString transform = getAttribute(QStringLiteral("transform"));
    if (!transform.isEmpty()) {
        CSVGMatrix m;
        m.setFromTransformList(transform);
        setAttribute(QStringLiteral("transform"), m.toString(), true);
    }
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children.at(i)->normalizeTransform();
}

// A group counts as a tear line if it carries the mark itself or if a direct child does;
// grandchildren are not searched. Only the exact text "true" counts.
bool CSVGElement::isTearLine(quint16 key) const
{
    const QLatin1String yes("true");
    if (m_typeId == CSVGElementType::G || m_tag == QLatin1String("g")) {
        for (const CSVGElement *child : m_children) {
            if (child->m_attributes.value(key) == yes)
                return true;
        }
    }
    return m_attributes.value(key) == yes;
}

bool CSVGElement::isTearLine() const
{
    // Entered in the vocabulary at start, so no element holds it by name, and no
    // override of getAttribute answers it: the walk by key gives the same answer.
    static const quint16 key = static_cast<quint16>(CSVGContext::instance().attributeId(QStringLiteral("tear_line")));
    return isTearLine(key);
}

QString CSVGElement::plainAttribute(const KnownAttributeKey &key) const
{
    const int id = key.id();
    if (id >= 0 && m_attributes.contains(static_cast<quint16>(id)))
        return m_attributes.value(static_cast<quint16>(id));
    const QString *named = namedValue(key.name());
    return named ? *named : QString();
}

// Qt calls this when a receiver connects. The flag spares emitChanged the cost of emitting for the
// many elements nobody listens to.
void CSVGElement::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&CSVGElement::changed))
        m_changedFollowed = true;
    QObject::connectNotify(signal);
}

// A change is told in two ways: by the element's own signal to those who follow it, and by the
// document's signal for shapes, so one connection to the document covers every shape in it.
void CSVGElement::emitChanged()
{
    if (m_changedFollowed)
        emit changed();
    if (m_document && static_cast<CSVGElement *>(m_document) != this) {
        if (CSVGElementShape *shape = toShape())
            emit m_document->shapeChanged(shape);
    }
}

void CSVGElement::finishParsing()
{
}

CSVGElementShape *CSVGElement::toShape()
{
    return nullptr;
}

// The index is unsigned, so a negative number passed in turns into a huge one and gives null like
// any other index past the end.
CSVGElement *CSVGElement::childAt(quint32 index) const
{
    return index < static_cast<quint32>(m_children.size()) ? m_children.at(static_cast<int>(index)) : nullptr;
}

// With five children the pairs 0 and 4, then 1 and 3, then 2 alone are compared, so a child in the
// middle costs the most. An absent child gives -1, which callers have to test before using the
// index.
int CSVGElement::indexOfChild(const CSVGElement *child) const
{
    // From both ends at once: removals mostly take the first or the latest
    // children (undo, tear lines), which a scan from the front made quadratic.
    for (int lo = 0, hi = m_children.size() - 1; lo <= hi; ++lo, --hi) {
        if (m_children.at(lo) == child)
            return lo;
        if (m_children.at(hi) == child)
            return hi;
    }
    return -1;
}

// Each call searches the parent's list again, so stepping through many siblings this way is
// quadratic; a loop over the indexes avoids that.
CSVGElement *CSVGElement::nextSibling() const
{
    if (!m_parent)
        return nullptr;
    const int i = m_parent->indexOfChild(this);
    return (i >= 0 && i + 1 < m_parent->m_children.size()) ? m_parent->m_children.at(i + 1) : nullptr;
}

CSVGElement *CSVGElement::previousSibling() const
{
    if (!m_parent)
        return nullptr;
    const int i = m_parent->indexOfChild(this);
    // The test covers both the first child, at 0, and an element not found, at -1.
    return i > 0 ? m_parent->m_children.at(i - 1) : nullptr;
}

QString CSVGElement::getId() const
{
    // By its key, as getAttribute finds it (no subclass reads "id" otherwise): passes
    // over a drawing ask every shape, and the name's lookup cost more than the value's.
    static const KnownAttributeKey key(QStringLiteral("id"));
    return plainAttribute(key);
}

// A missing or empty attribute gives 0.0, the same as a stored zero; ask hasAttribute where the
// difference matters.
double CSVGElement::getAttributeNumber(const QString &name) const
{
    const QString v = getAttribute(name);
    return v.isEmpty() ? 0.0 : CSVGContext::textToNumber(v);
}

void CSVGElement::setAttributeNumber(const QString &name, double value, bool markModified)
{
    if (name.isEmpty())
        return;
    setAttribute(name, CSVGContext::numberToText(value), markModified);
}

bool CSVGElement::isStyleAttribute(const QString &name)
{
    CSVGContext &ctx = CSVGContext::instance();
    const int id = ctx.knownAttributeId(name);
    return id >= 0 && ctx.isStyleProperty(static_cast<quint32>(id));
}

// The value is held either as narrow bytes or as a wide string, and both forms are parsed alike.
// Without a transform the matrix stays as constructed.
CSVGMatrix CSVGElement::transformMatrix() const
{
    CSVGMatrix m;
    const quint16 key = static_cast<quint16>(transformKey());
    if (const QByteArray *bytes = m_attributes.narrowBytes(key)) {
        // Widened on the stack: a wide copy on the heap for each of a million shapes
        // read cost as much as the reading of the transform.
        QVarLengthArray<QChar, 128> wide(bytes->size());
        for (int i = 0; i < bytes->size(); ++i)
            wide[i] = QLatin1Char(bytes->at(i));
        m.setFromTransformList(QStringView(wide.constData(), wide.size()));
        return m;
    }
    const QString t = m_attributes.value(key);
    if (!t.isEmpty())
        m.setFromTransformList(t);
    return m;
}

// The same product as in placeUnder, but returned to the caller, with m_matrix left alone.
CSVGMatrix CSVGElement::composeTransform(const CSVGMatrix &base) const
{
    CSVGMatrix m = base;
    m.multiply(transformMatrix());
    return m;
}

// Setting the flag spreads to all descendants, while clearing it affects this element alone, so
// each child has to be cleared by itself. The index and the paint notice are given this element
// only.
void CSVGElement::setDirty(bool dirty)
{
    m_dirty = dirty;
    if (dirty) {
        if (m_document) {
            m_document->shapeIndex().markStale(this);
            m_document->notePaintChange(this);
        }
        markDescendantsDirty();
    }
}

void CSVGElement::markDescendantsDirty()
{
    for (CSVGElement *child : m_children) {
        child->m_dirty = true;
        child->markDescendantsDirty();
    }
}

// An element's bounds are part of those of every ancestor, so the mark goes up to the root and not
// down to the children.
void CSVGElement::markGeometryDirty()
{
    for (CSVGElement *e = this; e; e = e->m_parent)
        e->m_geometryDirty = true;
    if (m_document)
        m_document->noteGeometryChange();
}

void CSVGElement::setRendered(bool rendered)
{
    m_rendered = rendered;
}

// Names are entered whole, such as xlink:href, so the reader of the set still has to cut off the
// prefix.
void CSVGElement::collectPrefixedNames(QSet<QString> &names) const
{
    collectOwnPrefixedNames(names);
    for (CSVGElement *child : m_children)
        child->collectPrefixedNames(names);
}

void CSVGElement::collectOwnPrefixedNames(QSet<QString> &names) const
{
    // Only a prefixed name is entered: hashing every name of every element into the
    // set cost a save of a large drawing more than the look at each name for a colon.
    const auto enterPrefixed = [&names](const QString &name) {
        const QChar *begin = name.constData();
        const QChar *end = begin + name.size();
        if (std::find(begin, end, QLatin1Char(':')) != end)
            names.insert(name);
    };
    enterPrefixed(m_tag);
    const CSVGContext &ctx = CSVGContext::instance();
    for (auto it = m_attributes.constBegin(); it != m_attributes.constEnd(); ++it)
        enterPrefixed(ctx.attributeName(it.key()));
    if (m_namedAttributes) {
        for (const NamedAttributeList::Entry &entry : m_namedAttributes->entries())
            enterPrefixed(entry.name);
    }
}

// Lists parents before their children, in document order. The pointers are not owned and hold only
// as long as the elements do; includeSelf matters for the top element alone.
void CSVGElement::collectDescendants(QVector<CSVGElement *> &list, bool includeSelf)
{
    if (includeSelf)
        list.append(this);
    for (CSVGElement *child : m_children)
        child->collectDescendants(list, true);
}

void CSVGElement::markModifiedAndDirty(bool markModified)
{
    if (!markModified)
        return;
    if (m_document)
        m_document->setModified(true);
    setDirty(true);
}

// Stops as soon as the document matches, taking the subtree below to match as well. Ids are not
// moved between tables here; registerIds enters them in the new one.
void CSVGElement::adoptSubtree(CSVGDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    if (document && m_typeId == CSVGElementType::Use)
        document->m_referencesMade = true;
    for (CSVGElement *child : m_children)
        child->adoptSubtree(document);
}

void CSVGElement::noteContentChange()
{
    if (m_document)
        m_document->noteContentChange();
}

// Second half of every insertion: the caller has already put the child into m_children. The
// document must be adopted before setDirty, which reports to the child's document. Ids and the
// modified flag stay with the caller.
void CSVGElement::placeChild(CSVGElement *child)
{
    child->m_parent = this;
    child->adoptSubtree(m_document);
    if (!m_rendered)
        child->m_rendered = false;
    child->setDirty(true);
    markGeometryDirty();
    noteContentChange();
}

// Meant for a child that has no parent yet: unlike appendChild, it neither takes the child out of
// another list nor looks for a cycle. From here on this element owns the child and deletes it in
// its destructor.
bool CSVGElement::addChild(CSVGElement *child, bool registerIds, bool markModified)
{
    if (!child || child == this)
        return false;
    m_children.append(child);
    placeChild(child);
    if (registerIds)
        child->registerIds();
    if (markModified && m_document)
        m_document->setModified(true);
    return true;
}

bool CSVGElement::prependChild(CSVGElement *child, bool registerIds, bool markModified)
{
    if (!child || child == this)
        return false;
    m_children.prepend(child);
    placeChild(child);
    if (registerIds)
        child->registerIds();
    if (markModified && m_document)
        m_document->setModified(true);
    return true;
}

namespace {
bool isAncestorOf(const CSVGElement *candidate, const CSVGElement *element)
{
    for (const CSVGElement *e = element; e; e = e->parent()) {
        if (e == candidate)
            return true;
    }
    return false;
}
} // namespace

bool CSVGElement::appendChild(CSVGElement *child, bool markModified)
{
    // An ancestor appended below its own descendant would make a cycle.
    if (!child || child == this || isAncestorOf(child, this))
        return false;
    // The child leaves its old list first, as two parents holding it would both delete it.
    // Appending an element that is already a child here therefore moves it to the end.
    if (child->m_parent) {
        if (markModified && child->m_document)
            child->m_document->setModified(true);
        child->m_parent->removeChild(child, markModified);
    }
    m_children.append(child);
    placeChild(child);
    // The rest of the tree is registered already: only the new subtree,
    // so that appending many children stays linear.
    child->registerIds();
    if (markModified && m_document)
        m_document->setModified(true);
    return true;
}

bool CSVGElement::insertAfter(CSVGElement *child, CSVGElement *reference, bool registerIds)
{
    if (!child || child == this || isAncestorOf(child, this))
        return false;
    // Done before the reference is looked up, because removal can shift it. Moving A behind C in
    // A, B, C leaves B, C with C at 1, so A goes in at 2 and the order becomes B, C, A.
    if (child->m_parent)
        child->m_parent->removeChild(child, true);
    // A reference that is not our child counts as none, so the child is never lost.
    const int at = reference ? indexOfChild(reference) : -1;
    if (at < 0)
        m_children.append(child);
    else
        m_children.insert(at + 1, child);
    placeChild(child);
    if (registerIds)
        child->registerIds();
    if (m_document)
        m_document->setModified(true);
    return true;
}

bool CSVGElement::insertBefore(CSVGElement *child, CSVGElement *reference, bool registerIds, bool markModified)
{
    if (!child || child == this || isAncestorOf(child, this))
        return false;
    if (child->m_parent)
        child->m_parent->removeChild(child, true);
    // Without a usable reference the child goes to the front, where insertAfter puts it at the
    // end. That also happens if the reference is the child itself, which has just been taken out.
    const int at = reference ? indexOfChild(reference) : -1;
    if (at < 0)
        m_children.prepend(child);
    else
        m_children.insert(at, child);
    placeChild(child);
    if (registerIds)
        child->registerIds();
    if (markModified && m_document)
        m_document->setModified(true);
    return true;
}

bool CSVGElement::removeChild(CSVGElement *child, bool markModified)
{
    return takeOutChild(child, markModified, true);
}

// The ids stay in the table, so lookups still find the removed elements; this suits a child that
// is soon put back.
bool CSVGElement::removeChildKeepingIds(CSVGElement *child, bool markModified)
{
    return takeOutChild(child, markModified, false);
}

// The child is not deleted: it passes to the caller together with its subtree, and it keeps its
// document pointer. An element that is not a child here gives false and nothing changes.
bool CSVGElement::takeOutChild(CSVGElement *child, bool markModified, bool retireIds)
{
    const int at = child ? indexOfChild(child) : -1;
    if (at < 0)
        return false;
    // The whole removed subtree leaves the id table so no lookup reaches it afterwards.
    if (child->m_document) {
        if (retireIds)
            child->m_document->ids().unregisterSubtree(child);
        if (child->isShape())
            child->m_document->shapeIndex().remove(child);
    }
    child->m_parent = nullptr;
    m_children.remove(at);
    noteContentChange();
    // Only this element's own outline changed; the remaining children keep
    // their cells (marking them all made removing many children quadratic).
    m_dirty = true;
    if (m_document) {
        m_document->shapeIndex().markStale(this);
        m_document->notePaintChange(this);
    }
    markGeometryDirty();
    if (markModified && m_document)
        m_document->setModified(true);
    return true;
}

// Leaves the id table and the shape index as they are, marks the remaining descendants dirty
// through setDirty and always sets the modified flag; takeOutChild differs in each of these.
bool CSVGElement::detachChild(CSVGElement *child)
{
    const int at = child ? indexOfChild(child) : -1;
    if (at < 0)
        return false;
    child->m_parent = nullptr;
    m_children.remove(at);
    noteContentChange();
    setDirty(true);
    markGeometryDirty();
    if (m_document)
        m_document->setModified(true);
    return true;
}

void CSVGElement::removeFromParent(bool markModified)
{
    if (m_parent)
        m_parent->removeChild(this, markModified);
}

bool CSVGElement::deleteChild(CSVGElement *child)
{
    if (!child)
        return false;
    if (!removeChild(child, true))
        return false; // not ours: never delete another element's child
    // After true the caller's pointer is invalid, with the whole subtree gone; after false the
    // element still exists.
    delete child;
    return true;
}

void CSVGElement::deleteAllChildren()
{
    QVector<CSVGElement *> children;
    // Emptied before any child is deleted, so nothing that runs during the deletions can meet a
    // half-deleted list.
    children.swap(m_children);
    if (!children.isEmpty()) {
        markGeometryDirty();
        noteContentChange();
    }
    for (CSVGElement *child : qAsConst(children)) {
        // Done while the subtree is still whole, so that ids further down are found too.
        if (child->m_document)
            child->m_document->ids().unregisterSubtree(child);
        child->m_parent = nullptr;
        delete child;
    }
}

void CSVGElement::registerIds()
{
    const QString id = getId();
    if (!id.isEmpty() && m_document)
        m_document->registerId(this, id);
    for (CSVGElement *child : m_children) {
        // adoptSubtree stops at a matching element, so calling it at each level also reaches a
        // descendant that still belongs to another document. It has to come before the child
        // registers its id, which goes into the child's own document.
        child->adoptSubtree(m_document);
        child->registerIds();
    }
}
