/*
 * Turns a computed cut area into the figures the dialog shows, and reports a finished cut to the
 * back end. The right edge stored here as the drawing length is what the job code later splits
 * into segments and ends the job at. Once a job has streamed, the drawing and a small picture of
 * it are uploaded from memory, and a log entry naming both is posted.
 */
#include "plot/DlgPlot.h"
#include "svg/DocumentWriter.h"

#include "cloud/BackendService.h"
#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"
#include "cloud/OSSUploader.h"
#include "plot/UICut.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"
#include "app/DrawingImages.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDebug>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QUuid>

void DlgPlot::handle_computeArea(double area)
{
    // The length counts from x = 0, so an empty left margin is material too. With x 200, width
    // 800, page height 1500 and area 600000, the right edge is 1000, the share 600000 / 1500000 =
    // 40% and the label shows 0.6.
    const QRectF bounds = m_ownCopy->contentBounds();
    const double right = bounds.x() + bounds.width();
    double height = m_ownCopy->documentHeight();
    if (!(height > 0.0))
        height = 1500.0;
    // An empty drawing has no right edge: its share is 0, not a division by zero.
    const double ratio = right > 0.0 ? area / (height * right) : 0.0;
    ui->labelAreaPercentage->setText(
        QApplication::translate("UICut", "Tips:Cut Area as A Percentage Of Canvas %1%").arg(ratio * 100.0, 0, 'g', -1));
    ui->labelConsumptionArea->setText(QString::number(area * 0.000001, 'g', 6));
    m_area = area * 0.000001;
    m_drawingLength = right;
    m_materialWidth = height;
    updatePreview();
}

void DlgPlot::handle_cutarea(QString area)
{
    qDebug() << "start upload";
    // Taken from the caller's document, since a job may have changed the own copy in place.
    const QByteArray design = DocumentWriter(*m_document).utf8();
    QString previewText = QString::fromUtf8(design);
    static const QRegularExpression viewBox(QStringLiteral("viewBox=\"(.*?)\""));
    previewText.remove(viewBox);
    QRectF noPage;
    const QImage preview = DrawingImages::renderToImage(nullptr, previewText, QStringLiteral("png"), 300, 300, &noPage, 0);
    QByteArray previewPng;
    QBuffer buffer(&previewPng);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "png");

    // One name for both files keeps the drawing and its picture paired.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString prefix = QStringLiteral("allcutorsave/");
    const QString designKey = prefix + uuid + QStringLiteral(".pdb");
    const QString previewKey = prefix + uuid + QStringLiteral(".png");

    // The files go from memory: no shared temporary file that another
    // process could read or replace before the upload.
    const int region = CSVGContext::instance().userInfoValue(QStringLiteral("media_area")).toInt();
    if (region == 1) {
        const QString bucket = ObjectStorage::designBucket();
        HttpRequest::create(ObjectStorage::formUploadUrl()).uploadData(uuid + QStringLiteral(".pdb"), bucket, prefix,
                                                                        design);
        HttpRequest::create(ObjectStorage::formUploadUrl()).uploadData(uuid + QStringLiteral(".png"), bucket, prefix,
                                                                        previewPng);
    } else if (region >= 2 && region <= 5) {
        // It has no parent and so deletes itself once the upload reports its end; a failure is
        // only logged.
        auto *uploader = new OSSUploader;
        QObject::connect(uploader, &OSSUploader::uploadFinished, uploader, [uploader](bool, const QString &summary) {
            qDebug() << summary;
            uploader->deleteLater();
        });
        uploader->setUploadData({{designKey, design}, {previewKey, previewPng}}, ObjectStorage::signatureUrl(region));
    }

    // Posted for any region, also when neither upload branch ran; the keys carry a leading slash
    // here.
    BackendService::request(QStringLiteral("template/cutNew"), CSVGContext::instance().loginToken())
        .param(QStringLiteral("media_area"), region)
        .param(QStringLiteral("type"), 1)
        .param(QStringLiteral("machine"), m_jobMachine)
        .param(QStringLiteral("area"), area)
        .param(QStringLiteral("name"), m_name)
        .param(QStringLiteral("image"), QStringLiteral("/") + previewKey)
        .param(QStringLiteral("url"), QStringLiteral("/") + designKey)
        .post();
}
