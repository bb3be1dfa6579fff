#include "CSVGElementStyleable.h"
#include "CSVGStyleRule.h"

#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"

namespace {

quint16 idOf(const QString &name)
{
    return static_cast<quint16>(CSVGContext::instance().attributeId(name));
}

// Every style property is in the vocabulary from the start: a name that is not there
// is none, and looking it up enters nothing.
bool isStyleName(const QString &name)
{
    const int id = CSVGContext::instance().knownAttributeId(name);
    return id >= 0 && CSVGContext::instance().isStyleProperty(static_cast<quint32>(id));
}

double num(const QString &text)
{
    return CSVGContext::textToNumber(text);
}

// The last style computed on this thread, with what it was computed from. A drawing's
// shapes mostly repeat the style of the shape before them under the same parent, and
// the result is a function of those alone: copying it is a fraction of computing it.
struct LastComputedStyle
{
    CSVGAttributeList::Snapshot specified;
    CSVGAttributeList::Snapshot inherited;
    CSVGAttributeList::Snapshot computed;
    bool leaf = false;
    bool held = false;
    // Computations in a row that did not repeat the last: past a few, a drawing of
    // styles all different would pay for keeping each, so only one in many is kept.
    unsigned misses = 0;
};

constexpr unsigned kMissesKeptInARow = 8;
constexpr unsigned kKeptOfMisses = 16;

LastComputedStyle &lastComputedStyle()
{
    static thread_local LastComputedStyle last;
    return last;
}

} // namespace

CSVGElementStyleable::CSVGElementStyleable(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElement(document, tag, typeId)
{
}

CSVGElementStyleable::~CSVGElementStyleable() = default;

CSVGElement *CSVGElementStyleable::clone(bool deep)
{
    CSVGElement *copy = CSVGElement::clone(deep);
    if (copy && copy->isStyleable()) {
        auto *styled = static_cast<CSVGElementStyleable *>(copy);
        styled->m_specified = m_specified;
        styled->m_computed = m_computed;
        styled->m_styleDirty = true;
    }
    return copy;
}

void CSVGElementStyleable::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // The name is looked up once: a drawing read sets every attribute of every shape here.
    const CSVGContext &ctx = CSVGContext::instance();
    const int key = ctx.knownAttributeId(name);
    if (key < 0 || !ctx.isStyleProperty(static_cast<quint32>(key))) {
        setAttributeWithKey(key, name, value, markModified);
        return;
    }
    const quint16 id = static_cast<quint16>(key);
    m_specified[id] = value;
    int outKey = key;
    QString outName = name;
    QString outValue = value;
    if (markModified) {
        setStyleDirty(true);
        const QString style = m_specified.value(StyleId);
        if (!style.isEmpty()) {
            PropertyMap fresh;
            Declarations unknown;
            parseStyleDeclarations(fresh, style, &unknown);
            if (!fresh.value(id).isEmpty()) {
                // A "style" declaration would hide the plain attribute: rewrite the declaration.
                m_specified[id] = QString();
                fresh[id] = value;
                outName = QStringLiteral("style");
                outKey = ctx.knownAttributeId(outName);
                outValue = buildStyleText(fresh, unknown);
                m_specified[StyleId] = outValue;
            }
        }
    }
    setAttributeWithKey(outKey, outName, outValue, markModified);
}

QString CSVGElementStyleable::getAttribute(const QString &name) const
{
    if (isStyleName(name))
        return m_specified[idOf(name)];
    return CSVGElement::getAttribute(name);
}

std::set<QString> CSVGElementStyleable::attributeNames() const
{
    std::set<QString> names = CSVGElement::attributeNames();
    auto &ctx = CSVGContext::instance();
    for (auto it = m_specified.cbegin(); it != m_specified.cend(); ++it) {
        if (it.key() == FillId || it.key() == FillOpacityId || it.key() == StrokeId || it.key() == StrokeOpacityId)
            continue;
        names.insert(ctx.attributeName(it.key()));
    }
    for (quint16 id : {FillId, FillOpacityId, StrokeId, StrokeOpacityId})
        names.insert(ctx.attributeName(id));
    return names;
}

CSVGElementStyleable::PropertyMap &CSVGElementStyleable::specifiedStyle()
{
    if (m_styleDirty)
        recomputeStyle();
    return m_specified;
}

CSVGElementStyleable::PropertyMap &CSVGElementStyleable::computedStyle()
{
    if (m_styleDirty)
        recomputeStyle();
    return m_computed;
}

void CSVGElementStyleable::parseStyleDeclarations(PropertyMap &target, const QString &text, Declarations *unknown)
{
    auto &ctx = CSVGContext::instance();
    const int n = text.size();
    int i = 0;
    while (true) {
        while (i < n && ctx.isWhitespace(text.at(i).unicode()))
            ++i;
        if (i >= n)
            return;
        int nameEnd = text.indexOf(QLatin1Char(':'), i);
        if (nameEnd < 0)
            nameEnd = n;
        const QString name = text.mid(i, nameEnd - i);
        i = nameEnd;
        while (i < n && (text.at(i) == QLatin1Char(':') || ctx.isWhitespace(text.at(i).unicode())))
            ++i;
        int valueEnd = text.indexOf(QLatin1Char(';'), i);
        if (valueEnd < 0)
            valueEnd = n;
        const QString value = text.mid(i, valueEnd - i);
        i = valueEnd;
        // A made-up name takes no vocabulary id, which it would hold for the process's
        // life: nothing paints or computes by it, only a rewritten style keeps it.
        const int id = ctx.knownAttributeId(name);
        if (id >= 0)
            target[static_cast<quint16>(id)] = value;
        else if (unknown)
            setDeclaration(*unknown, name, value);
        while (i < n && text.at(i) == QLatin1Char(';'))
            ++i;
        if (i >= n)
            return;
    }
}

QVector<QPair<QString, QString>> CSVGElementStyleable::styleRuleDeclarations(const QString &name) const
{
    QVector<QPair<QString, QString>> out;
    const CSVGStyleRule *rule = ownerDocument() ? ownerDocument()->findStyleRule(name) : nullptr;
    if (!rule)
        return out;
    const QMap<QString, QString> &declarations = rule->properties();
    for (auto it = declarations.constBegin(); it != declarations.constEnd(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

void CSVGElementStyleable::applyClassRules(const QString &classText)
{
    QString text = classText;
    text.replace(QLatin1Char(' '), QLatin1Char(',')).replace(QLatin1Char(';'), QLatin1Char(','));
    for (const QString &name : CSVGContext::split(text, QStringLiteral(","))) {
        for (const auto &decl : styleRuleDeclarations(name)) {
            const int id = CSVGContext::instance().knownAttributeId(decl.first);
            if (id >= 0)
                m_specified[static_cast<quint16>(id)] = decl.second;
        }
    }
}

void CSVGElementStyleable::recomputeStyle(CSVGElementStyleable *source)
{
    m_styleDirty = false;
    CSVGElement *par = parent();
    if (par && par->isShape() && par->isStyleable()) {
        auto *p = static_cast<CSVGElementStyleable *>(par);
        if (p->m_styleDirty)
            p->recomputeStyle();
    }
    const QString style = m_specified[StyleId];
    if (!style.isEmpty())
        parseStyleDeclarations(m_specified, style);
    const QString cls = m_specified[ClassId];
    if (!cls.isEmpty())
        applyClassRules(cls);

    CSVGElementStyleable *from = source;
    if (!from && par && par->isStyleable())
        from = static_cast<CSVGElementStyleable *>(par);
    // Taking our own computed style as the source inherits the specified one.
    const PropertyMap none;
    const PropertyMap ownCopy = from == this ? m_specified : PropertyMap();
    const PropertyMap *inheritedFrom = &none;
    if (from == this)
        inheritedFrom = &ownCopy;
    else if (from)
        inheritedFrom = &from->m_computed;
    const PropertyMap &inherited = *inheritedFrom;
    // Both keys looked up above are entered: the specified map is as it is left.
    const bool leaf = childCount() == 0;
    LastComputedStyle &last = lastComputedStyle();
    if (last.held && last.leaf == leaf && m_specified.sameAs(last.specified) && inherited.sameAs(last.inherited)) {
        m_computed.assign(last.computed);
        last.misses = 0;
        return;
    }
    ++last.misses;
    // Every key entered below is there from the start: the array grows once, and the
    // references taken next stay valid.
    m_computed.assignWithKeys(m_specified, inherited,
                              {FillId, FillOpacityId, StrokeId, StrokeOpacityId, OpacityId, StrokeWidthId, StyleId, ClassId});
    for (auto it = inherited.cbegin(); it != inherited.cend(); ++it) {
        QString &own = m_computed[it.key()];
        if (it.key() == DisplayId && own != QLatin1String("none"))
            own.clear();
        else if (it.key() == VisibilityId && own != QLatin1String("hidden"))
            own.clear();
        if (own.isEmpty() && !it.entry().isEmpty())
            own = it.value();
    }

    QString &fill = m_computed[FillId];
    QString &fillOpacity = m_computed[FillOpacityId];
    if (fill.isEmpty() && fillOpacity.isEmpty()) {
        fill = QStringLiteral("#000000");
        fillOpacity = QStringLiteral("1");
    }
    if (fill == QLatin1String("none") && leaf)
        fillOpacity = QStringLiteral("0");
    if (!fill.isEmpty() && fill != QLatin1String("none") && fillOpacity.isEmpty())
        fillOpacity = QStringLiteral("1");
    const QString stroke = m_computed[StrokeId];
    QString &strokeOpacity = m_computed[StrokeOpacityId];
    if (!stroke.isEmpty() && stroke != QLatin1String("none") && strokeOpacity.isEmpty())
        strokeOpacity = QStringLiteral("1");
    const QString opacity = m_computed[OpacityId];
    if (!opacity.isEmpty()) {
        if (num(fillOpacity) > num(opacity))
            fillOpacity = opacity;
        if (num(strokeOpacity) > num(opacity))
            strokeOpacity = opacity;
    }
    const QString strokeWidth = m_computed[StrokeWidthId];
    if (!strokeWidth.isEmpty()) {
        const double w = num(strokeWidth);
        if (w > 0.001 && w < 1.0)
            strokeOpacity = CSVGContext::numberToText(num(strokeOpacity) * w);
    }
    m_specified[StyleId];
    m_specified[ClassId];
    m_computed[StyleId];
    m_computed[ClassId];
    if (last.misses > kMissesKeptInARow && last.misses % kKeptOfMisses != 0)
        return;
    m_specified.snapshotInto(last.specified);
    inherited.snapshotInto(last.inherited);
    m_computed.snapshotInto(last.computed);
    last.leaf = leaf;
    last.held = true;
}

void CSVGElementStyleable::setStyleDirty(bool dirty)
{
    m_styleDirty = dirty;
    if (!dirty)
        return;
    for (CSVGElement *child : children()) {
        if (child->isShape() && child->isStyleable()) {
            auto *c = static_cast<CSVGElementStyleable *>(child);
            if (!c->m_styleDirty)
                c->setStyleDirty(true);
        }
    }
}

void CSVGElementStyleable::flattenStyleAttributes()
{
    const QString style = m_specified[StyleId];
    if (!style.isEmpty()) {
        PropertyMap fresh;
        parseStyleDeclarations(fresh, style);
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            m_specified[it.key()] = it.value();
            m_computed[it.key()] = it.value();
        }
        m_specified[StyleId] = QString();
    }
    const QString cls = m_specified[ClassId];
    if (!cls.isEmpty()) {
        for (const auto &decl : styleRuleDeclarations(cls)) {
            const int known = CSVGContext::instance().knownAttributeId(decl.first);
            if (known < 0)
                continue;
            const quint16 id = static_cast<quint16>(known);
            if (m_specified[id].isEmpty()) {
                m_specified[id] = decl.second;
                m_computed[id] = decl.second;
            }
        }
        m_specified[ClassId] = QString();
    }
    for (CSVGElement *child : children()) {
        if (child->isShape() && child->isStyleable())
            static_cast<CSVGElementStyleable *>(child)->flattenStyleAttributes();
    }
}

QString CSVGElementStyleable::buildStyleText(const PropertyMap &map, const Declarations &unknown)
{
    auto &ctx = CSVGContext::instance();
    QString out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out += ctx.attributeName(it.key()) + QLatin1Char(':') + it.value() + QLatin1Char(';');
    // After the known ones, as their ids, entered last, used to order them.
    for (const auto &decl : unknown)
        out += decl.first + QLatin1Char(':') + decl.second + QLatin1Char(';');
    return out;
}

void CSVGElementStyleable::setDeclaration(Declarations &list, const QString &name, const QString &value)
{
    // One entry per name, where it first appeared, holding the last value: as the map does.
    for (auto &decl : list) {
        if (decl.first == name) {
            decl.second = value;
            return;
        }
    }
    list.append({name, value});
}
