#include "DrawingImages.h"

#include "ShapePainter.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementImage.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
QImage transparentImage(int width, int height)
{
    QImage image(std::max(0, width), std::max(0, height), QImage::Format_ARGB32);
    image.fill(0);
    return image;
}

QImage startImage(const QString &format, int width, int height)
{
    if (format == QLatin1String("jpg")) {
        QImage image(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    return transparentImage(width, height);
}

// A whole base-10 integer without a percentage after its first character, else 0.
int plainInteger(const QString &text)
{
    if (text.indexOf(QLatin1Char('%'), 1) >= 0)
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

// Element ids are outside input: a file name made from one keeps to plain characters,
// so it cannot leave the folder or name a device.
QString safeFileStem(const QString &id)
{
    QString stem;
    for (QChar c : id) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            stem += c;
        else
            stem += QLatin1Char('_');
    }
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    stem.replace(QLatin1String(".."), QLatin1String("_"));
    if (stem.size() > 120)
        stem.truncate(120);
    return stem;
}
} // namespace

QImage DrawingImages::renderToImage(int *elementCount, const QString &svgText, const QString &, int width, int height,
                                   QRectF *frame, int frameCount)
{
    QImage result = transparentImage(32, 32);
    CSVGDocument copy;
    copy.loadFromText(svgText, false);
    CSVGElement *root = copy.rootElement();
    if (!root)
        return result;
    CSVGElement *group = copy.createElement(QStringLiteral("g"));
    const QVector<CSVGElement *> children = root->children();
    // Taken from the last: a removal from the front moves every child after it, which
    // made moving a drawing of many top-level elements quadratic. The elements stay in
    // this drawing, so their ids stay entered rather than leave and enter again.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        root->removeChildKeepingIds(*it, false);
    for (CSVGElement *child : children)
        group->addChild(child, false, false);
    if (elementCount)
        *elementCount = children.size();
    // The group's id is entered since it was made, and those below it stay entered.
    root->addChild(group, false, false);
    group->updateMatrix(nullptr, true);

    CSVGRect box = group->toShape()->bounds();
    if (frame && frame->isValid()) {
        box.width = frame->width() + 1.0;
        box.height = frame->height() + 1.0;
    }
    // Extents beyond any image size (or not numbers at all) must not overflow the conversion.
    auto extent = [](double v) { return std::isfinite(v) ? static_cast<int>(std::max(0.0, std::min(1e6, v))) : 0; };
    const int bw = extent(box.width);
    const int bh = extent(box.height);
    if (width == -1 && height == -1) {
        width = bw;
        height = bh;
    }

    // Content without width or height cannot be scaled along that axis: the other one
    // decides, and content without any extent keeps its own scale.
    const double inf = std::numeric_limits<double>::infinity();
    const double sx = bw > 0 ? static_cast<double>(width) / bw : inf;
    const double sy = bh > 0 ? static_cast<double>(height) / bh : inf;
    double s = 1.0, ox = 0.0, oy = 0.0;
    if (std::isinf(sx) && std::isinf(sy)) {
        s = 1.0;
    } else if (std::fabs(sx - sy) >= 0.001) {
        if (sx > sy) {
            s = sy;
            ox = (bh - bw) * 0.5;
        } else {
            s = sx;
            oy = (bw - bh) * 0.5;
        }
    } else {
        s = sx;
    }
    // Without a frame the content's corner goes to the image's: content away
    // from the page's origin would otherwise be drawn partly or wholly outside
    // the image (a thumbnail without the drawing's text, say).
    if (!(frame && frame->isValid()) && std::isfinite(box.x) && std::isfinite(box.y)) {
        ox -= box.x;
        oy -= box.y;
    }
    CSVGMatrix placement;
    placement.scaleLocal(s, s);
    placement.translateLocal(ox, oy);
    group->setAttribute(QStringLiteral("transform"), placement.toString(), true);
    group->updateMatrix(nullptr, true);

    result = transparentImage(width, height);
    if (result.isNull())
        return result;
    QPainter painter(&result);
    copy.prepareForPainting();

    if (frame && frame->isValid()) {
        CSVGRect f;
        f.fromQRectF(*frame);
        *frame = f.transformed(group->matrix()).toQRectF();
        painter.fillRect(*frame, Qt::white);
        painter.drawRect(*frame);
        if (frameCount > 0) {
            const QPen previous = painter.pen();
            const double columnWidth = frame->width() / frameCount;
            for (int k = 0; k < frameCount; ++k) {
                const double left = frame->left() + columnWidth * k;
                const double right = left + columnWidth;
                painter.setPen(QPen(Qt::red, 1));
                painter.drawLine(QPointF(right, frame->top()), QPointF(right, frame->bottom()));
                painter.setPen(QPen(Qt::blue, 1));
                painter.drawText(QRectF(left, frame->top(), columnWidth, frame->height()), Qt::AlignCenter,
                                 QString::number(k));
            }
            painter.setPen(previous);
        }
    }
    ShapePainter().paintTopLevel(copy, &painter);
    painter.end();
    return result;
}

QImage DrawingImages::renderSvgTextToImage(const QString &svgText, const QString &format)
{
    QImage result = startImage(format, 32, 32);
    CSVGDocument copy;
    copy.loadFromText(svgText, false);
    CSVGElement *root = copy.rootElement();
    if (!root)
        return result;
    int width = plainInteger(root->getAttribute(QStringLiteral("width")));
    int height = plainInteger(root->getAttribute(QStringLiteral("height")));
    if (width <= 1 || height <= 1) {
        QString box = root->getAttribute(QStringLiteral("viewBox"));
        box.replace(QLatin1Char(' '), QLatin1Char(',')).replace(QLatin1Char(';'), QLatin1Char(','));
        const QStringList parts = CSVGContext::split(box, QStringLiteral(","));
        if (parts.size() == 4) {
            width = parts.at(2).toInt();
            height = parts.at(3).toInt();
        }
    }
    result = startImage(format, width, height);
    if (result.isNull())
        return result;
    QPainter painter(&result);
    copy.prepareForPainting();
    ShapePainter().paintTopLevel(copy, &painter);
    painter.end();
    return result;
}

QString DrawingImages::exportClippedImage(CSVGDocument *document, CSVGElementImage *image, const QString &folder)
{
    if (!document || !image || !document->rootElement())
        return QString();
    const QImage pixels = CSVGElementImage::imageFromHref(image->base64Payload());
    if (pixels.isNull())
        return QString();
    const CSVGRect B = image->bounds();
    const CSVGMatrix M = image->matrix();
    const int kx = static_cast<int>(std::floor(pixels.dotsPerMeterX() / 1000.0 + 0.5));
    const int ky = static_cast<int>(std::floor(pixels.dotsPerMeterY() / 1000.0 + 0.5));

    QPainterPath clip;
    for (CSVGElement *child : document->rootElement()->children()) {
        if (child == image || !child->isShape())
            continue;
        CSVGElementShape *shape = child->toShape();
        if (!B.contains(shape->bounds()))
            continue;
        QPainterPath outline = shape->transformedPath();
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element e = outline.elementAt(i);
            const CSVGPoint q = M.map(CSVGPoint(kx * (e.x - B.x), ky * (e.y - B.y)));
            outline.setElementPositionAt(i, q.x, q.y);
        }
        clip = clip.united(outline);
    }

    QImage out = transparentImage(pixels.width(), pixels.height());
    {
        QPainter painter(&out);
        painter.setClipPath(clip, Qt::ReplaceClip);
        CSVGMatrix m = M;
        m.translateLocal(-B.x, -B.y);
        painter.setTransform(CSVGElementShape::toTransform(m));
        painter.drawImage(QPointF(0, 0), pixels);
    }

    const QDir dir(QFileInfo(folder).absoluteFilePath());
    QString stem = safeFileStem(image->getId());
    if (stem.isEmpty())
        stem = QStringLiteral("image");
    // Never overwrite: a taken name gets a number.
    QString path = dir.filePath(stem + QStringLiteral(".png"));
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral("_%1.png").arg(n));
    if (!out.save(path, "PNG"))
        return QString();
    return path;
}

int DrawingImages::printSelectedImages(CSVGDocument *document, const QString &folder)
{
    if (!document)
        return 0;
    int written = 0;
    for (CSVGElement *e : document->selectedElements()) {
        if (e->tagName() != QLatin1String("image"))
            continue;
        if (!exportClippedImage(document, static_cast<CSVGElementImage *>(e), folder).isEmpty())
            ++written;
    }
    return written;
}
