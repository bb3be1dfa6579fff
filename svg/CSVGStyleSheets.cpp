/*
 * Reads the class rules of style elements and makes them findable across a document. When parsing
 * finishes, a style element joins its text and CDATA children, and parseCss creates or updates one
 * CSVGStyleRule per class name. The element owns its rules, while the document only keeps a list
 * of registered style elements and searches them in order. Element and document point at each
 * other, so registering and removing must go through the document's two methods.
 */
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementStyle.h"
#include "CSVGStyleRule.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
} // namespace

// ---- CSVGStyleRule ----

CSVGStyleRule::CSVGStyleRule()
{
    // A placeholder that keeps the map non-empty until setBodyText clears it.
    m_properties.insert(QStringLiteral("noused"), QString());
}

CSVGStyleRule *CSVGStyleRule::clone() const
{
    // The caller owns the copy. The constructor's placeholder is overwritten by the assignment
    // that follows.
    auto *copy = new CSVGStyleRule;
    copy->m_properties = m_properties;
    copy->m_className = m_className;
    copy->m_bodyText = m_bodyText;
    return copy;
}

void CSVGStyleRule::setBodyText(const QString &text)
{
    if (text.isNull())
        return;
    // Text and map are replaced together, so both describe the same declarations.
    // "fill:red;stroke:blue" gives fill=red and stroke=blue; a repeated name keeps its last value.
    m_bodyText = text;
    m_properties.clear();
    const int n = text.size();
    int pos = 0;
    while (pos < n && isBlank(text.at(pos)))
        ++pos;
    while (pos < n) {
        QString name;
        QString value;
        const int colon = text.indexOf(QLatin1Char(':'), pos);
        // Without a further colon the whole rest becomes a name with an empty value, and the loop
        // ends.
        if (colon < 0) {
            name = text.mid(pos);
            pos = n;
        } else {
            name = text.mid(pos, colon - pos);
            int end = colon + 1;
            while (end < n) {
                const QChar c = text.at(end);
                // A plain space does not end a value, so "font-family:Noto Sans" stays whole.
                if (c == QLatin1Char(';') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    break;
                ++end;
            }
            value = text.mid(colon + 1, end - colon - 1);
            pos = end;
        }
        m_properties.insert(name.trimmed(), value.trimmed());
        while (pos < n && (isBlank(text.at(pos)) || text.at(pos) == QLatin1Char(';')))
            ++pos;
    }
}

void CSVGStyleRule::renameUnique(QMap<QString, QString> &renames)
{
    const QString fresh = QStringLiteral("st") + CSVGContext::instance().makeTimeStampId();
    // Must run before m_className changes, since the old name is the key. Elements using the old
    // class are not touched here; the caller has the map for that.
    renames.insert(m_className, fresh);
    m_className = fresh;
}

void CSVGStyleRule::replaceReference(const QString &oldId, const QString &newId)
{
    QString body = m_bodyText;
    // Matching includes the closing bracket, so replacing id "a" leaves "url(#ab)" alone. Going
    // through setBodyText afterwards rebuilds the property map too.
    body.replace(QStringLiteral("url(#") + oldId + QLatin1Char(')'), QStringLiteral("url(#") + newId + QLatin1Char(')'));
    setBodyText(body);
}

QStringList CSVGStyleRule::referencedIds() const
{
    // Only the fill declaration is looked at, so the list holds at most one id.
    const QString fill = m_properties.value(QStringLiteral("fill"));
    if (!fill.contains(QLatin1String("url(")))
        return {};
    const QString id = CSVGContext::urlTarget(fill);
    return id.isEmpty() ? QStringList() : QStringList{id};
}

// ---- CSVGElementStyle ----

CSVGElementStyle::CSVGElementStyle(CSVGDocument *document)
    : CSVGElement(document, QStringLiteral("style"), CSVGElementType::Style)
{
    if (document)
        document->addStyleElement(this);
}

CSVGElementStyle::~CSVGElementStyle()
{
    // Unregister before the rules are deleted, or the document would keep a pointer to a dead
    // element and search it in findStyleRule.
    if (m_registeredIn)
        m_registeredIn->removeStyleElement(this);
    qDeleteAll(m_rules);
}

CSVGElement *CSVGElementStyle::cloneByAttributes(bool deep)
{
    CSVGElement *copy = CSVGElement::cloneByAttributes(deep);
    // The rules are cloned, not shared, because each style element deletes its own in the
    // destructor. A null copy fails the cast and is returned as it is.
    if (auto *style = dynamic_cast<CSVGElementStyle *>(copy)) {
        for (CSVGStyleRule *rule : m_rules)
            style->m_rules.append(rule->clone());
    }
    return copy;
}

CSVGStyleRule *CSVGElementStyle::findRule(const QString &className) const
{
    for (CSVGStyleRule *rule : m_rules) {
        if (rule->selector() == className)
            return rule;
    }
    return nullptr;
}

void CSVGElementStyle::finishParsing()
{
    // All pieces are joined before parsing, so a rule may begin in one piece and end in the next.
    QString css = text();
    for (CSVGElement *child : children()) {
        if (child->typeId() != CSVGElementType::Cdata)
            continue;
        QString part = child->text();
        part.remove(QStringLiteral("<![CDATA["));
        part.remove(QStringLiteral("]]>"));
        css += part;
    }
    parseCss(css);
}

void CSVGElementStyle::parseCss(const QString &css)
{
    const int n = css.size();
    int pos = 0;
    while (pos < n) {
        // Whatever does not start with a dot is skipped one character at a time, so only class
        // rules are picked up.
        if (css.at(pos) != QLatin1Char('.')) {
            ++pos;
            continue;
        }
        int selEnd = pos + 1;
        while (selEnd < n && !isBlank(css.at(selEnd)) && css.at(selEnd) != QLatin1Char('{'))
            ++selEnd;
        const QString selectorText = css.mid(pos + 1, selEnd - pos - 1);
        const int open = css.indexOf(QLatin1Char('{'), selEnd);
        // A rule without its opening or closing brace ends the parse; rules read before it stay.
        if (open < 0)
            return;
        const int close = css.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            return;
        const QString body = css.mid(open + 1, close - open - 1);
        // One body can serve several classes: ".a,.b{fill:red}" yields "a" and ".b", and the
        // second loses its dot before the lookup.
        for (QString name : CSVGContext::split(selectorText, QStringLiteral(","))) {
            if (name.startsWith(QLatin1Char('.')))
                name.remove(0, 1);
            // Searches the whole document, so a class defined again replaces the declarations of
            // the existing rule, even one owned by another style element, and adds no second rule.
            CSVGStyleRule *rule = ownerDocument() ? ownerDocument()->findStyleRule(name) : findRule(name);
            if (!rule) {
                rule = new CSVGStyleRule;
                rule->setSelector(name);
                m_rules.append(rule);
            }
            // A non-null body even when empty, so an empty rule drops its placeholder.
            rule->setBodyText(body.isNull() ? QString(QLatin1String("")) : body);
        }
        // Jumps past the body, so a dot inside it, as in "0.5", is not taken for a selector.
        pos = close + 1;
    }
}

// ---- the document's list of style elements ----

void CSVGDocument::addStyleElement(CSVGElementStyle *style)
{
    if (!style)
        return;
    // A style element is registered in one document at a time, so the former one lets go first.
    if (style->registeredDocument() && style->registeredDocument() != this)
        style->registeredDocument()->removeStyleElement(style);
    if (!m_styleElements.contains(style))
        m_styleElements.append(style);
    style->setRegisteredDocument(this);
}

void CSVGDocument::removeStyleElement(CSVGElementStyle *style)
{
    m_styleElements.removeAll(style);
    // The back pointer is cleared only if it names this document, so a registration elsewhere
    // survives.
    if (style && style->registeredDocument() == this)
        style->setRegisteredDocument(nullptr);
}

CSVGStyleRule *CSVGDocument::findStyleRule(const QString &className) const
{
    // Goes through the elements in registration order; the first one with the class wins.
    for (CSVGElementStyle *style : m_styleElements) {
        if (CSVGStyleRule *rule = style->findRule(className))
            return rule;
    }
    return nullptr;
}
