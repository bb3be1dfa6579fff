#include "dialogs/ElementThumbnail.h"

#include "app/ShapePainter.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGMatrix.h"
#include "svg/EditSession.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

QPixmap elementThumbnail(CSVGElementShape *element, const QSize &size, const QSize &margin, const QColor &pen,
                         Qt::Alignment alignment, const EditSession *session)
{
    QImage image(size.isValid() ? size : QSize(1, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (!element || !size.isValid() || size.isEmpty())
        return QPixmap::fromImage(image);

    QRectF source = element->bounds().toQRectF();
    if (qFuzzyCompare(source.width(), -1.0) && qFuzzyCompare(source.height(), -1.0))
        source.setSize(QSizeF(5, 5));
    // A flat shape (a horizontal or vertical line) still gets a finite scale.
    if (!(source.width() > 1e-9))
        source.setWidth(qMax(source.height(), 1.0));
    if (!(source.height() > 1e-9))
        source.setHeight(qMax(source.width(), 1.0));

    double s = size.width() / source.width();
    if (source.height() * s > size.height())
        s = size.height() / source.height();
    QRectF rect(source.topLeft(), QSizeF(size.width() / s, size.height() / s));
    if ((alignment & (Qt::AlignHCenter | Qt::AlignVCenter)) == (Qt::AlignHCenter | Qt::AlignVCenter)) {
        rect.moveCenter(source.center());
    } else {
        if (alignment & Qt::AlignHCenter)
            rect.moveLeft(source.center().x() - rect.width() / 2);
        if (alignment & Qt::AlignVCenter)
            rect.moveTop(source.center().y() - rect.height() / 2);
        if (alignment & Qt::AlignRight)
            rect.moveRight(source.right());
        if (alignment & Qt::AlignBottom)
            rect.moveBottom(source.bottom());
    }
    rect.adjust(-margin.width() / s, -margin.height() / s, (margin.width() + 1) / s, (margin.height() + 1) / s);
    if (!std::isfinite(rect.width()) || !(rect.width() > 0) || !(rect.height() > 0))
        return QPixmap::fromImage(image);

    QPainter painter(&image);
    QPen cosmetic(pen.isValid() ? pen : QColor(Qt::black));
    cosmetic.setCosmetic(true);
    painter.setPen(cosmetic);
    painter.scale(size.width() / rect.width(), size.height() / rect.height());
    painter.translate(-rect.topLeft());
    ShapePainter(session)
        .paint(&painter, element, CSVGMatrix(), false, false, false, false);
    painter.end();
    return QPixmap::fromImage(image);
}

bool positionsInChinese()
{
    return QLocale().name().compare(QLatin1String("zh_cn"), Qt::CaseInsensitive) == 0;
}
