#pragma once

#include "edit/EditTestSupport.h"

#include "dialogs/imagetools/ImagePerspectiveDialog.h"
#include "dialogs/imagetools/ImageWidget.h"
#include "svg/context/CSVGContext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

// A straight sheet with four 10 mm marks at the corners of a marked area
// of widthMm x heightMm, 10 mm white around it, at 4 pixels per millimetre.
inline QImage markedSheet(int widthMm, int heightMm)
{
    const int ppm = 4, margin = 10;
    QImage image((widthMm + 2 * margin) * ppm, (heightMm + 2 * margin) * ppm, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    QPainter painter(&image);
    for (int x : {margin, margin + widthMm - 10})
        for (int y : {margin, margin + heightMm - 10})
            painter.fillRect(x * ppm, y * ppm, 10 * ppm, 10 * ppm, Qt::black);
    painter.fillRect((margin + 30) * ppm, (margin + 30) * ppm, 40 * ppm, 20 * ppm, Qt::black);
    return image;
}

// The dialog's widgets by their object names.
struct DialogForm
{
    explicit DialogForm(ImagePerspectiveDialog &dialog)
        : widget(dialog.findChild<ImageWidget *>(QStringLiteral("widget"))),
          start(dialog.findChild<QToolButton *>(QStringLiteral("buttonStart"))),
          removeBG(dialog.findChild<QCheckBox *>(QStringLiteral("cbRemoveBG"))),
          editX(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("editX"))),
          editY(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("editY"))),
          ok(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok))
    {
    }
    ImageWidget *widget;
    QToolButton *start;
    QCheckBox *removeBG;
    QDoubleSpinBox *editX;
    QDoubleSpinBox *editY;
    QPushButton *ok;
};

// Settings of one test: the removal service's address and time-out.
inline void useRemovalService(const QString &hostAndPort, int timeoutSeconds = 5)
{
    CSVGContext::instance().setUserSettings(
        QJsonObject{{"ImageServer", hostAndPort}, {"ImageServerTimeout", timeoutSeconds}});
}

inline QString straightFile(const QString &loaded)
{
    return loaded.left(loaded.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("-straight.png");
}
