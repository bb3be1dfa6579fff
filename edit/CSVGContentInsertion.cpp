/*
 * Adds outside content to the root of a drawing: paint servers parsed from SVG text, a decoded
 * picture, or a text with a character format. Each entry point returns before it touches the
 * drawing or its history when there is no root or nothing usable came in. After that the new
 * elements are appended under the root, given their matrix and recorded with CActionAdd. The paint
 * server route goes on to change the fill of its targets within the same composite, while the text
 * route hands its element to CSVGDataRepair, which puts elements built from its outlines in its
 * place.
 */
#include "CSVGContentInsertion.h"

#include "CSVGDataRepair.h"
#include "svg/CActionAdd.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementImage.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

#include <QFont>
#include <QImage>

#include <algorithm>

namespace {

const QColor kGreen(Qt::green);

// Dots per millimetre from dots per metre; below one counts as one, so a
// low-resolution picture keeps its pixel count as millimetres.
int dotsPerMillimetre(int dotsPerMetre)
{
    // Integer division drops the fraction, so 3780 dots per metre give 3. Anything from 0 to 999
    // gives 0, which is raised to 1 and keeps insertImage from dividing by zero.
    return std::max(1, dotsPerMetre / 1000);
}

} // namespace

void CSVGContentInsertion::setFillUrl(CSVGDocument *document, const QString &svgText)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return;
    CSVGDocument imported;
    if (!imported.loadFromText(svgText, false) || !imported.rootElement())
        return;
    // Held as a copy, because the loop below takes the children out of the imported root while it
    // walks this list.
    const QVector<CSVGElement *> servers = imported.rootElement()->children();
    // The reader takes any text; without one element in it nothing parsed.
    if (std::none_of(servers.begin(), servers.end(),
                     [](const CSVGElement *e) { return e->typeId() > CSVGElementType::Notation; }))
        return;
    // The composite enters the history empty and is filled through this pointer, so the added
    // elements and the fill changes undo together. It is pushed only once the text has proved to
    // hold an element.
    auto *composite = new CActionComposite(document);
    document->history().push(composite);
    QString id;
    // A single child gets a fresh id over its own, so the url below does not rely on an id from
    // the imported text. With two or more children id stays empty: they are all imported and no
    // fill changes.
    if (servers.size() == 1) {
        id = CSVGContext::instance().makeTimeStampId();
        servers.first()->setAttribute(QStringLiteral("id"), id, true);
    }
    // Each child leaves the imported document before it joins the root, since that document is
    // destroyed on return.
    for (CSVGElement *server : servers) {
        imported.rootElement()->removeChild(server, false);
        root->appendChild(server, true);
        server->updateMatrix(root, false);
        composite->add(new CActionAdd(document, root, server));
    }
    document->ensureIds();
    if (!id.isEmpty()) {
        QList<CSVGElement *> targets;
        if (CSVGElement *picked = document->selection().picked())
            targets.append(picked);
        else
            targets = document->selectedElements();
        const QString url = QStringLiteral("url(#") + id + QLatin1Char(')');
        for (CSVGElement *target : targets) {
            // Both actions are built before the attributes change and record the new state
            // afterwards; setting the attributes first would lose the old values for undo.
            auto *fill = new CActionAttr(document, target, QStringLiteral("fill"));
            auto *opacity = new CActionAttr(document, target, QStringLiteral("fill-opacity"));
            composite->add(fill);
            composite->add(opacity);
            target->setAttribute(QStringLiteral("fill"), url, true);
            // A target with a fill opacity of 0 would otherwise not show the new paint.
            target->setAttribute(QStringLiteral("fill-opacity"), QStringLiteral("1"), true);
            fill->recordNewState();
            opacity->recordNewState();
        }
    }
    document->setSceneDirty(true, false);
}

void CSVGContentInsertion::insertImage(CSVGDocument *document, const QString &base64Png)
{
    CSVGElement *root = document->rootElement();
    if (!root || base64Png.isEmpty())
        return;
    const QImage picture = CSVGElementImage::imageFromHref(base64Png);
    if (picture.isNull())
        return;
    CSVGElement *image = document->createElement(QStringLiteral("image"));
    if (!image)
        return;
    root->appendChild(image, true);
    image->setAttribute(QStringLiteral("x"), QStringLiteral("0"), true);
    image->setAttribute(QStringLiteral("y"), QStringLiteral("0"), true);
    // The attributes set after this get no action of their own, so the whole insertion is one undo
    // step.
    document->history().push(new CActionAdd(document, root, image));
    // Worked example: 100 pixels at 3780 dots per metre are 100 / 3 = 33.3, and the cast below
    // writes 33.
    const double width = static_cast<double>(picture.width()) / dotsPerMillimetre(picture.dotsPerMeterX());
    const double height = static_cast<double>(picture.height()) / dotsPerMillimetre(picture.dotsPerMeterY());
    image->setAttribute(QStringLiteral("width"), CSVGContext::integerToText(static_cast<int>(width)), true);
    image->setAttribute(QStringLiteral("height"), CSVGContext::integerToText(static_cast<int>(height)), true);
    // The prefix is added unconditionally, so base64Png has to come without one.
    image->setAttribute(QStringLiteral("xlink:href"), QStringLiteral("data:image/png;base64,") + base64Png, true);
    image->updateMatrix(root, false);
    if (CSVGElementShape *shape = image->toShape())
        shape->buildPath();
    document->clearSelection();
    document->selectElement(image, kGreen);
    document->emitChanged();
    document->setSceneDirty(true, false);
}

CSVGElement *CSVGContentInsertion::insertFormattedText(CSVGDocument *document, const QString &text,
                                                       const QTextCharFormat &format, const QPointF &position)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return nullptr;
    CSVGElement *element = document->createElement(QStringLiteral("text"));
    if (!element)
        return nullptr;
    // Only a weight of exactly QFont::Bold is written as bold; lighter and heavier ones all become
    // normal.
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.intProperty(QTextFormat::FontWeight)
                                                                    : QFont::Normal;
    // The colour name has the form #rrggbb and carries no alpha, so a translucent foreground comes
    // out opaque.
    const std::pair<const char *, QString> attributes[] = {
        {"stroke-opacity", QStringLiteral("0")},
        {"fill", format.foreground().color().name()},
        {"fill-opacity", QStringLiteral("1")},
        {"font-size", QString::number(format.fontPointSize(), 'g', 6)},
        {"font-family", format.fontFamily()},
        {"font-weight", weight == QFont::Bold ? QStringLiteral("bold") : QStringLiteral("normal")},
        {"font-style", format.fontItalic() ? QStringLiteral("italic") : QStringLiteral("normal")},
        {"text-decoration", format.fontUnderline() ? QStringLiteral("underline") : QStringLiteral("normal")},
    };
    for (const auto &a : attributes)
        element->setAttribute(QString::fromLatin1(a.first), a.second, true);
    element->setAttributeNumber(QStringLiteral("x"), position.x(), true);
    element->setAttributeNumber(QStringLiteral("y"), position.y(), true);
    element->setText(text, true);
    root->appendChild(element, true);
    element->updateMatrix(root, false);
    document->clearSelection();
    document->selectElement(element, kGreen);
    document->history().push(new CActionAdd(document, root, element));
    // Pushed after the add, so the first undo brings the text element back and the second removes
    // it.
    CSVGDataRepair repair(document, {element});
    document->history().push(repair.run(1000, true));
    // This is the text element made above, not the elements the repair built from it.
    return element;
}
