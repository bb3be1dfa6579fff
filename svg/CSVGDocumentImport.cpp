/*
 * Merges SVG text, from a file or as a fragment, into the open drawing. The text is loaded into a
 * temporary CSVGDocument, its ids and classes are renamed there, and its top-level elements are
 * then handed to this document's root, with one CActionAdd each in a single composite. Renaming
 * has to come before the move, since it walks the temporary document's own root and style
 * elements. A drawing without shapes skips all this and loads a file directly.
 */
#include "CActionAdd.h"
#include "CActionComposite.h"
#include "CActionValue.h"
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "CSVGElementStyle.h"
#include "CSVGStyleRule.h"

#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace {

// Attributes whose value names another element as url(#id).
const char *const kUrlAttributes[] = {"fill",       "stroke",     "clip-path",  "mask",
                                      "filter",     "marker-start", "marker-mid", "marker-end"};
// Attributes whose value names another element as #id.
const char *const kHrefAttributes[] = {"xlink:href", "href"};

bool ungroupSetting()
{
    std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    return settings ? settings->value(QStringLiteral("general/ungroup"), false).toBool() : false;
}

// Every url(#old) in the text whose id the map renames becomes url(#new).
QString renameUrlReferences(const QString &text, const QMap<QString, QString> &renames)
{
    // One scan from left to right copies the text between references and never reads its own
    // output. With a to b and b to c in the map, url(#a) url(#b) therefore becomes url(#b)
    // url(#c). An unclosed reference ends the scan and is copied as it stands.
    const QString open = QStringLiteral("url(#");
    QString out;
    int pos = 0;
    while (true) {
        const int at = text.indexOf(open, pos);
        if (at < 0)
            break;
        const int close = text.indexOf(QLatin1Char(')'), at + open.size());
        if (close < 0)
            break;
        const QString id = text.mid(at + open.size(), close - at - open.size()).trimmed();
        out += text.midRef(pos, at - pos);
        out += open + renames.value(id, id) + QLatin1Char(')');
        pos = close + 1;
    }
    out += text.midRef(pos);
    return out;
}

// Every class selector .old whose name the map renames becomes .new.
QString renameClassSelectors(const QString &text, const QMap<QString, QString> &renames)
{
    // A name must start with a letter or underscore, so the .5 in a number such as 0.5 does not
    // match.
    static const QRegularExpression selector(QStringLiteral("\\.([_a-zA-Z][_a-zA-Z0-9-]*)"));
    QString out;
    int pos = 0;
    QRegularExpressionMatchIterator it = selector.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        auto renamed = renames.constFind(m.captured(1));
        if (renamed == renames.constEnd())
            continue;
        out += text.midRef(pos, m.capturedStart(1) - pos);
        out += renamed.value();
        pos = m.capturedEnd(1);
    }
    out += text.midRef(pos);
    return out;
}

// The written CSS of a style element (its text and its CDATA sections) follows the renamed
// rules, so a saved or pasted drawing keeps its classes.
void rewriteStyleText(CSVGElement *style, const QMap<QString, QString> &classRenames,
                      const QMap<QString, QString> &idRenames)
{
    auto rewrite = [&](CSVGElement *node) {
        const QString text = node->text();
        const QString renamed = renameUrlReferences(renameClassSelectors(text, classRenames), idRenames);
        if (renamed != text)
            node->setText(renamed, false);
    };
    rewrite(style);
    for (CSVGElement *child : style->children()) {
        if (child->typeId() == CSVGElementType::Cdata)
            rewrite(child);
    }
}
} // namespace

// Joins the bounds of the shapes directly under the root. Without a root or a shape the result is
// an empty rectangle at 0,0.
QRectF CSVGDocument::contentBounds()
{
    QRectF result;
    if (!m_root)
        return result;
    bool first = true;
    for (CSVGElement *child : m_root->children()) {
        if (!child->isShape())
            continue;
        const QRectF r = child->toShape()->bounds().toQRectF();
        // A result with next to no width and height is replaced, not joined: after a 0 by 0 shape
        // at 0,0, one at 50,50 sized 10 by 10 gives just that second box.
        if (first || (result.width() < 1e-5 && result.height() < 1e-5)) {
            result = r;
            first = false;
        } else {
            const double x0 = std::min(result.left(), r.left());
            const double y0 = std::min(result.top(), r.top());
            const double x1 = std::max(result.right(), r.right());
            const double y1 = std::max(result.bottom(), r.bottom());
            result = QRectF(x0, y0, x1 - x0, y1 - y0);
        }
    }
    return result;
}

// Loads straight into this document when no top-level child is a shape, which pushes no undo step
// here; otherwise loads a second document and moves its elements over. True comes back on each
// path, also when the text gave no root.
bool CSVGDocument::importSvgFile(QByteArray data)
{
    emit readingStarted();
    setSceneDirty(true, false);
    const QString text = QString::fromUtf8(data);
    const bool ungroup = ungroupSetting();

    // A drawing has content when it has a shape, even one of only horizontal or vertical
    // lines whose bounds have no height or width: such a drawing is added to, not replaced.
    bool hasContent = false;
    if (m_root) {
        for (CSVGElement *child : m_root->children())
            hasContent = hasContent || child->isShape();
    }
    if (!hasContent) {
        loadFromText(text, ungroup);
        return true;
    }

    const QRectF mine = contentBounds();
    CSVGDocument copy;
    // The content is as trusted as the drawing it joins.
    copy.setFromNetwork(m_fromNetwork);
    copy.loadFromText(text, ungroup);
    if (!copy.m_root)
        return true;
    const QRectF theirs = copy.contentBounds();
    const double dx = mine.x() - theirs.x();
    const double dy = mine.y() + mine.height() + 10.0;
    if (dx != 0.0 || dy != 0.0) {
        for (CSVGElement *child : copy.m_root->children()) {
            if (!child->isShape())
                continue;
            CSVGMatrix m = child->transformMatrix();
            m.translate(dx, dy);
            child->setAttribute(QStringLiteral("transform"), m.toString(), true);
            child->updateMatrix(nullptr, true);
        }
    }
    copy.m_ids.setCounter(m_ids.counter());
    // The target's ids count as used too, so no imported element can take one of them.
    copy.importStyles(copy.m_ids.usedIds() + m_ids.usedIds());

    // One undo step for the whole import.
    auto *composite = new CActionComposite(this);
    m_history.push(composite);
    // The loop needs its own copy of the list, because removeChild changes the root's. Each child
    // leaves the temporary document before it joins m_root, so that document no longer lists it
    // when it is destroyed on return.
    const QVector<CSVGElement *> moved = copy.m_root->children();
    for (CSVGElement *child : moved) {
        copy.m_root->removeChild(child, false);
        m_root->appendChild(child, true);
        child->updateMatrix(nullptr, true);
        composite->add(new CActionAdd(this, m_root, child));
    }
    return true;
}

// The selection decides between two ways: with a text cursor in a single selected text element the
// string goes in as plain characters, otherwise it is parsed as SVG and the new elements become
// the selection, which importAtPosition reads next. Both push a composite and return it; it stays
// empty when either document has no root.
CActionComposite *CSVGDocument::insertSvgFragment(const QString &text)
{
    CSVGElement *editing = m_selection.picked() ? m_selection.picked() : m_selection.elements().value(0);
    if (m_textCursor >= 0 && m_selection.size() == 1 && editing && editing->typeId() == CSVGElementType::Text) {
        auto *composite = new CActionComposite(this);
        m_history.push(composite);
        auto *action = new CActionValue(this, editing);
        composite->add(action);
        QString content = editing->text();
        // Clamped because QString::insert fills a gap past the end with spaces: with 5 characters
        // and the cursor at 8, the text goes in at 5.
        const int at = std::min(m_textCursor, static_cast<int>(content.size()));
        content.insert(at, text);
        editing->setText(content, true);
        action->recordNewState();
        if (CSVGElementShape *shape = editing->toShape())
            shape->buildPath();
        m_textCursor = at + text.size();
        m_selection.highlights().updateHighlight(editing, m_textCursor);
        setSceneDirty(true, false);
        return composite;
    }

    QString svg = text;
    // A bare element such as a lone rect is wrapped in an svg root, so that loadFromText gets a
    // whole document.
    if (svg.size() < 4 || !svg.contains(QLatin1String("<svg")))
        svg = QStringLiteral("<svg>") + svg + QStringLiteral("</svg>");
    CSVGDocument copy;
    copy.setFromNetwork(m_fromNetwork);
    copy.loadFromText(svg, false);
    clearSelection();
    auto *composite = new CActionComposite(this);
    m_history.push(composite);
    if (!copy.m_root || !m_root)
        return composite;
    copy.m_ids.setCounter(m_ids.counter());
    copy.importStyles(copy.m_ids.usedIds() + m_ids.usedIds());
    const QVector<CSVGElement *> moved = copy.m_root->children();
    for (CSVGElement *child : moved) {
        copy.m_root->removeChild(child, false);
        m_root->addChild(child, true, true);
        child->updateMatrix(nullptr, true);
        composite->add(new CActionAdd(this, m_root, child));
        selectElement(child, QColor(0, 255, 0));
    }
    ensureIds();
    setSceneDirty(true, false);
    return composite;
}

// Inserts the fragment, then moves it so that the centre of its shapes comes to the point. It
// works on the selection insertSvgFragment leaves behind, so that call has to come first.
void CSVGDocument::importAtPosition(const QString &text, const CSVGPoint &point)
{
    insertSvgFragment(text);
    double left = 9999999827968.0, top = 9999999827968.0;
    double right = -999999995904.0, bottom = -999999995904.0;
    for (CSVGElement *e : m_selection.elements()) {
        if (!e->isShape())
            continue;
        const CSVGRect b = e->toShape()->bounds();
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.width);
        bottom = std::max(bottom, b.y + b.height);
    }
    // The offset runs from the centre of the joined bounds to the point: bounds from 0,0 to 40,20
    // and a point at 100,50 give 80 and 40.
    const double dx = point.x - (left + right) / 2;
    const double dy = point.y - (top + bottom) / 2;
    beginTransaction();
    for (CSVGElement *e : m_selection.elements()) {
        CSVGMatrix m = e->transformMatrix();
        m.translate(dx, dy);
        e->setAttribute(QStringLiteral("transform"), m.toString(), true);
        e->updateMatrix(nullptr, true);
        m_selection.highlights().addHighlight(e, QColor(0, 255, 0));
    }
    endTransaction();
    setSceneDirty(true, false);
}

// Gathers the root's children, in their order, in one new g element. With fewer than two children
// the tree stays as it is.
void CSVGDocument::groupTopLevelElements()
{
    if (!m_root || m_root->childCount() < 2)
        return;
    // The loops run over a copy of the list, since detaching shortens the root's own.
    const QVector<CSVGElement *> children = m_root->children();
    for (CSVGElement *child : children)
        m_root->detachChild(child);
    CSVGElement *group = createElement(QStringLiteral("g"));
    for (CSVGElement *child : children)
        group->addChild(child, false, false);
    m_root->appendChild(group, true);
    const QString cls = m_root->getAttribute(QStringLiteral("class"));
    if (!cls.isEmpty())
        group->setAttribute(QStringLiteral("class"), cls, true);
}

// Renames ids and classes throughout this document and makes their references follow. Ids are
// renamed in the whole tree first, since a reference can point to a later element whose new id
// would not be in the map yet. Class attributes come last, once the style rules have filled
// classRenames.
void CSVGDocument::importStyles(QSet<QString> usedIds)
{
    if (!m_root)
        return;
    m_ids.restart(usedIds);
    QMap<QString, QString> idRenames;
    for (CSVGElement *child : m_root->children())
        renameIdsRecursive(idRenames, child);
    for (CSVGElement *child : m_root->children())
        rewriteReferencesRecursive(idRenames, child);

    QMap<QString, QString> classRenames;
    for (CSVGElementStyle *style : m_styleElements) {
        for (CSVGStyleRule *rule : style->rules()) {
            rule->renameUnique(classRenames);
            // Ids are replaced one after another, which relies on no fresh id being equal to an
            // old one: with a to b and b to c in the map, a reference to a would end up at c. The
            // empty key stands for elements that had no id.
            for (auto it = idRenames.constBegin(); it != idRenames.constEnd(); ++it) {
                if (it.key().isEmpty())
                    continue;
                if (rule->bodyText().contains(QStringLiteral("url(#") + it.key() + QLatin1Char(')')))
                    rule->replaceReference(it.key(), it.value());
            }
        }
    }
    for (CSVGElementStyle *style : m_styleElements)
        rewriteStyleText(style, classRenames, idRenames);

    QVector<CSVGElement *> all;
    m_root->collectDescendants(all, true);
    const QString classAttr = QStringLiteral("class");
    for (CSVGElement *e : all) {
        const QString value = e->getAttribute(classAttr);
        if (value.isEmpty())
            continue;
        // Each class of a list is renamed on its own.
        QStringList names = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        bool changed = false;
        // With a to a1 in the map, the list "a b" becomes "a1 b". A list without a renamed class
        // is not written back and keeps its spacing.
        for (QString &name : names) {
            auto it = classRenames.constFind(name);
            if (it != classRenames.constEnd()) {
                name = it.value();
                changed = true;
            }
        }
        if (changed)
            e->setAttribute(classAttr, names.join(QLatin1Char(' ')), true);
    }
    m_root->registerIds();
}

// Gives the element and its descendants fresh ids, parent first, also where there was none. The
// old id is read before the attribute is overwritten. When two elements share an old id, the later
// one replaces the map entry, so references go to it.
void CSVGDocument::renameIdsRecursive(QMap<QString, QString> &renames, CSVGElement *element)
{
    if (!element)
        return;
    const QString fresh = newUniqueId(element->tagName());
    renames.insert(element->getId(), fresh);
    element->setAttribute(QStringLiteral("id"), fresh, true);
    for (CSVGElement *child : element->children())
        renameIdsRecursive(renames, child);
}

// Follows the renames in three places: attributes such as fill, links, and the inline style. Ids
// missing from the map stay as written.
void CSVGDocument::rewriteReferencesRecursive(const QMap<QString, QString> &renames, CSVGElement *element)
{
    if (!element)
        return;
    for (const char *n : kUrlAttributes) {
        const QString name = QString::fromLatin1(n);
        const QString value = element->getAttribute(name);
        if (!value.contains(QLatin1String("url(#")))
            continue;
        const QString renamed = renameUrlReferences(value, renames);
        if (renamed != value)
            element->setAttribute(name, renamed, true);
    }
    for (const char *n : kHrefAttributes) {
        const QString name = QString::fromLatin1(n);
        const QString value = element->getAttribute(name);
        // Just links into the same document count; a link to another file or embedded image data
        // starts otherwise and is left alone.
        if (!value.startsWith(QLatin1Char('#')) && !value.startsWith(QLatin1String("url(#")))
            continue;
        const QString target = CSVGContext::urlTarget(value);
        auto it = renames.constFind(target);
        // The new link keeps the form of the old one: #a becomes #b, and url(#a) becomes url(#b).
        if (!target.isEmpty() && it != renames.constEnd())
            element->setAttribute(name, value.startsWith(QLatin1Char('#')) ? QLatin1Char('#') + it.value()
                                                                         : QStringLiteral("url(#") + it.value() + QLatin1Char(')'),
                                  true);
    }
    const QString styleName = QStringLiteral("style");
    const QString style = element->getAttribute(styleName);
    if (style.contains(QLatin1String("url(#"))) {
        const QString renamed = renameUrlReferences(style, renames);
        if (renamed != style)
            element->setAttribute(styleName, renamed, true);
    }
    for (CSVGElement *child : element->children())
        rewriteReferencesRecursive(renames, child);
}

QString CSVGDocument::newUniqueId(const QString &tag)
{
    return m_ids.newUnique(tag);
}
