#pragma once

#include "trace/Polygon.h"

#include <QDialog>
#include <QList>
#include <QPolygon>
#include <QString>

#include <memory>

class QNetworkReply;

// Warps the four-cornered area of a loaded picture to a rectangle (corners
// from detected marks or moved by hand), can send it to the rembg service,
// and hands back the potrace outlines of the result.
class ImagePerspectiveDialog : public QDialog
{
    Q_OBJECT
public:
    // Default of "ImageServerTimeout" (seconds).
    static constexpr int kDefaultRemovalTimeout = 60;

    ImagePerspectiveDialog(bool autoMode, QWidget *parent = nullptr);
    ~ImagePerspectiveDialog() override;

    // Loads the picture and finds its marks; false, with a message, for a
    // picture that does not decode, is empty or over the pixel limit.
    bool loadImage(const QString &path);
    QList<Vennor::Polygon> tracedPolygons() const;
    QPolygon detectedQuad() const;
    // What the result pane says instead of a picture (a refusal), else empty.
    QString resultNote() const;
    // Whether a removal request is in flight.
    bool isWaiting() const;

public slots:
    void on_buttonStart_clicked();
    QString removeBG(QString imageFile);
    void traceImage(QString image);
    // Ends a removal wait instead of closing while one runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Private;
    void buildForm();
    void connectForm();
    QSizeF imageMillimetres() const;
    void showResult(const QString &file);
    void note(const QString &text);
    void setAutoGroup(bool on);
    void setQuality(double factor);
    bool removalReplyUsable(QNetworkReply *reply, QByteArray *body, QString *why) const;

    std::unique_ptr<Private> d;
};
