/*
 * Applies a list of attribute names and a matching list of values to the picked element or, if
 * there is none, to the selected ones. With nothing selected, width and height go to the page
 * instead. Each change to an element is recorded in an action made before it and completed after
 * it, and on request the values are also kept as defaults.
 */
#include "CActionAttr.h"
#include "CActionComposite.h"
#include "CActionValue.h"
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"

namespace {

// Font switches toggle: asking again for the value a text already has switches it off.
bool togglesOff(CSVGElement *target, const QString &name)
{
    if (target->typeId() != CSVGElementType::Text)
        return false;
    // The comparison is exact: a font-weight of 700 does not count as bold, so asking for bold
    // then sets it.
    static const QPair<const char *, const char *> toggles[] = {
        {"font-weight", "bold"}, {"font-style", "italic"}, {"text-decoration", "underline"}};
    for (const auto &t : toggles) {
        if (name == QLatin1String(t.first) && target->getAttribute(name) == QLatin1String(t.second))
            return true;
    }
    return false;
}
} // namespace

void CSVGDocument::setTextElement(const QStringList &names, const QStringList &values, bool storeAsDefaults)
{
    // The lists are read in pairs by index, so lists of unequal length change nothing.
    if (names.size() != values.size())
        return;
    if (m_selection.isEmpty() && m_root) {
        const QString widthName = QStringLiteral("width");
        const QString heightName = QStringLiteral("height");
        for (int i = 0; i < names.size(); ++i) {
            const QString &value = values.at(i);
            if (names.at(i) == widthName) {
                m_root->setAttribute(widthName, value, true);
                const QString h = pageSizeText(heightName);
                // The viewBox is rewritten along with the size: a width of 300 on a page 200 high
                // gives "0 0 300 200". The canvas size is whole numbers, so the casts drop a
                // fraction.
                m_root->setAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 ") + value + QLatin1Char(' ') + h,
                                     true);
                m_canvasWidth = static_cast<int>(CSVGContext::textToNumber(value));
                m_canvasHeight = static_cast<int>(CSVGContext::textToNumber(h));
            } else if (names.at(i) == heightName) {
                m_root->setAttribute(heightName, value, true);
                const QString w = pageSizeText(widthName);
                m_root->setAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 ") + w + QLatin1Char(' ') + value,
                                     true);
                m_canvasWidth = static_cast<int>(CSVGContext::textToNumber(w));
                m_canvasHeight = static_cast<int>(CSVGContext::textToNumber(value));
            }
        }
    }
    setSceneDirty(true, false);

    CActionComposite *composite = nullptr;
    if (!m_selection.isEmpty()) {
        // One history entry holds the actions for all targets and names, so a single undo takes
        // them back together.
        composite = new CActionComposite(this);
        m_history.push(composite);
    }
    QList<CSVGElement *> targets;
    if (m_selection.picked())
        targets.append(m_selection.picked());
    else
        targets = m_selection.elements();
    const QString textContentName = QStringLiteral("textcontent");
    for (CSVGElement *target : targets) {
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            const bool isText = target->typeId() == CSVGElementType::Text;
            // The text of a text element is no attribute: its undo records the text itself.
            CActionBase *action = (name == textContentName && isText)
                ? static_cast<CActionBase *>(new CActionValue(this, target))
                : static_cast<CActionBase *>(new CActionAttr(this, target, name));
            if (composite)
                composite->add(action);
            // Decided for each target before its attribute changes. Asking for bold on one bold
            // and one plain text therefore writes an empty value to the first and bold to the
            // second.
            const QString value = togglesOff(target, name) ? QString() : values.at(i);
            if (name == textContentName && isText)
                target->setText(value, true);
            else
                target->setAttribute(name, value, true);
            target->updateMatrix(nullptr, true);
            action->recordNewState();
            // Without a composite nothing keeps the action, so it is freed here; otherwise it has
            // been handed to the composite.
            if (!composite)
                delete action;
        }
    }

    // The defaults take the value as it was passed in, even where a toggle wrote an empty one to
    // the target.
    if (storeAsDefaults) {
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            const QString &value = values.at(i);
            if (name == QLatin1String("stroke")) {
                m_defaultStroke = value;
            } else if (name == QLatin1String("stroke-width")) {
                m_defaultStrokeWidth = value;
            } else if (name == QLatin1String("fill")) {
                // A fill becomes the default for texts when exactly one text element is selected;
                // in other cases, also with no selection, it becomes the general default fill.
                CSVGElement *single = m_selection.picked() ? m_selection.picked() : m_selection.elements().value(0);
                if (m_selection.size() == 1 && single && single->typeId() == CSVGElementType::Text)
                    m_defaultTextFill = value;
                else
                    m_defaultFill = value;
            } else if (name == QLatin1String("fill-opacity")) {
                m_defaultFillOpacity = value;
            } else if (name == QLatin1String("font-family")) {
                m_defaultFontFamily = value;
            } else if (name == QLatin1String("font-size")) {
                m_defaultFontSize = value;
            } else if (name == QLatin1String("stroke-dasharray")) {
                m_defaultStrokeDashArray = value;
            }
        }
    }
    // Comes after the changes, since new sizes and fonts can alter the outlines the highlights
    // follow.
    m_selection.highlights().rebuildAll();
}
