#include "dialogs/imagetools/ImagePerspectiveDialog.h"

#include "dialogs/imagetools/ImageWidget.h"
#include "geometry/WarningPrompter.h"
#include "svg/context/CSVGContext.h"
#include "trace/ImageFile.h"
#include "trace/ImageTrace.h"
#include "trace/OpenCVTrace.h"
#include "trace/TraceSetting.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("UIPerspective", text);
}

QVariant setting(const char *key, const QVariant &fallback)
{
    const QVariant value = CSVGContext::instance().value(QString::fromLatin1(key));
    return value.isValid() && !value.toString().isEmpty() ? value : fallback;
}

qint64 pixelLimit()
{
    return Vennor::ImageFile::pixelLimitFrom(CSVGContext::instance().value(QStringLiteral("ImagePixelLimit")));
}

// A missing icon file leaves the button's text showing.
void setIconFile(QToolButton *button, const QString &path)
{
    if (QFile::exists(path))
        button->setIcon(QIcon(path));
}

QDoubleSpinBox *sizeBox(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 99999.99);
    box->setSuffix(QStringLiteral("mm"));
    box->setMinimumWidth(100);
    return box;
}

} // namespace

// Widgets and state, kept out of the header.
struct ImagePerspectiveDialog::Private
{
    QToolButton *buttonZoomin = nullptr;
    QToolButton *buttonZoomout = nullptr;
    QToolButton *buttonRestore = nullptr;
    QGroupBox *checkAuto = nullptr;
    QSlider *sliderQuality = nullptr;
    QDoubleSpinBox *spinBoxQuality = nullptr;
    QRadioButton *radioNormal = nullptr;
    QRadioButton *radioFine = nullptr;
    QRadioButton *radioHyper = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *editX = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *editY = nullptr;
    QToolButton *buttonStart = nullptr;
    QCheckBox *cbRemoveBG = nullptr;
    QCheckBox *cbReversalColor = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QScrollArea *scrollArea = nullptr;
    ImageWidget *widget = nullptr;
    QScrollArea *scrollArea_2 = nullptr;
    QLabel *labelRes = nullptr;

    QString imagePath;
    QImage image;
    QPolygon detected;
    QList<Vennor::Polygon> polygons;
    bool autoMode = false;
    QString note;
    QPointer<QNetworkReply> pending;
};

ImagePerspectiveDialog::ImagePerspectiveDialog(bool autoMode, QWidget *parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    buildForm();
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->size();
        resize(int(std::lround(available.width() * 0.8)), int(std::lround(available.height() * 0.8)));
    }
    d->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    d->buttonStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    connectForm();
    d->cbRemoveBG->setChecked(true);
    d->autoMode = autoMode;
    d->checkAuto->setVisible(autoMode);
    d->cbRemoveBG->setVisible(autoMode);
    QMetaObject::connectSlotsByName(this);
}

ImagePerspectiveDialog::~ImagePerspectiveDialog()
{
    if (d->pending)
        d->pending->abort();
}

void ImagePerspectiveDialog::buildForm()
{
    resize(972, 664);
    auto tool = [this](const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    d->buttonZoomin = tool("buttonZoomin");
    setIconFile(d->buttonZoomin, QStringLiteral(":/images/zoomin.png"));
    d->buttonZoomin->setText(QStringLiteral("+"));
    d->buttonZoomin->setToolTip(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Zoom In")));
    d->buttonZoomout = tool("buttonZoomout");
    setIconFile(d->buttonZoomout, QStringLiteral(":/images/zoomout.png"));
    d->buttonZoomout->setText(QStringLiteral("-"));
    d->buttonZoomout->setToolTip(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Zoom Out")));
    d->buttonRestore = tool("buttonRestore");
    setIconFile(d->buttonRestore, QStringLiteral(":/images/refresh.png"));

    d->checkAuto = new QGroupBox(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Auto")), this);
    d->checkAuto->setObjectName(QStringLiteral("checkAuto"));
    d->checkAuto->setCheckable(true);
    d->checkAuto->setChecked(false);
    d->sliderQuality = new QSlider(Qt::Horizontal, d->checkAuto);
    d->sliderQuality->setObjectName(QStringLiteral("sliderQuality"));
    d->sliderQuality->setRange(0, 50);
    d->spinBoxQuality = new QDoubleSpinBox(d->checkAuto);
    d->spinBoxQuality->setObjectName(QStringLiteral("spinBoxQuality"));
    d->spinBoxQuality->setDecimals(1);
    d->spinBoxQuality->setSingleStep(0.1);
    d->radioNormal = new QRadioButton(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Normal")), d->checkAuto);
    d->radioNormal->setObjectName(QStringLiteral("radioNormal"));
    d->radioNormal->setChecked(true);
    d->radioFine = new QRadioButton(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Fine")), d->checkAuto);
    d->radioFine->setObjectName(QStringLiteral("radioFine"));
    d->radioHyper = new QRadioButton(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Hyper Fine")), d->checkAuto);
    d->radioHyper->setObjectName(QStringLiteral("radioHyper"));
    auto *autoLayout = new QHBoxLayout(d->checkAuto);
    autoLayout->addWidget(d->sliderQuality);
    autoLayout->addWidget(d->spinBoxQuality);
    autoLayout->addWidget(d->radioNormal);
    autoLayout->addWidget(d->radioFine);
    autoLayout->addWidget(d->radioHyper);

    d->label = new QLabel(uiText(QT_TRANSLATE_NOOP("UIPerspective", "X:")), this);
    d->label->setObjectName(QStringLiteral("label"));
    d->editX = sizeBox(this, "editX");
    d->label_2 = new QLabel(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Y:")), this);
    d->label_2->setObjectName(QStringLiteral("label_2"));
    d->editY = sizeBox(this, "editY");
    d->buttonStart = tool("buttonStart");
    d->cbRemoveBG = new QCheckBox(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Auto RemoveBG")), this);
    d->cbRemoveBG->setObjectName(QStringLiteral("cbRemoveBG"));
    d->cbReversalColor = new QCheckBox(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Main color Reversal")), this);
    d->cbReversalColor->setObjectName(QStringLiteral("cbReversalColor"));
    d->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    d->buttonBox->setObjectName(QStringLiteral("buttonBox"));

    d->scrollArea = new QScrollArea(this);
    d->scrollArea->setObjectName(QStringLiteral("scrollArea"));
    d->widget = new ImageWidget;
    d->widget->setObjectName(QStringLiteral("widget"));
    d->scrollArea->setWidget(d->widget);
    d->scrollArea->setWidgetResizable(true);
    d->scrollArea_2 = new QScrollArea(this);
    d->scrollArea_2->setObjectName(QStringLiteral("scrollArea_2"));
    d->labelRes = new QLabel;
    d->labelRes->setObjectName(QStringLiteral("labelRes"));
    d->labelRes->setAlignment(Qt::AlignCenter);
    d->labelRes->setWordWrap(true);
    d->scrollArea_2->setWidget(d->labelRes);
    d->scrollArea_2->setWidgetResizable(true);

    auto *controls = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{d->buttonZoomin, d->buttonZoomout, d->buttonRestore,
                                                       d->checkAuto, d->label, d->editX, d->label_2, d->editY,
                                                       d->buttonStart, d->cbRemoveBG, d->cbReversalColor})
        controls->addWidget(w);
    controls->addStretch();
    auto *views = new QHBoxLayout;
    views->addWidget(d->scrollArea, 1);
    views->addWidget(d->scrollArea_2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(views, 1);
    layout->addWidget(d->buttonBox);
    setWindowTitle(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Image Perpective")));
}

void ImagePerspectiveDialog::connectForm()
{
    connect(d->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(d->buttonBox, &QDialogButtonBox::rejected, this, &ImagePerspectiveDialog::reject);
    connect(d->buttonZoomin, &QToolButton::clicked, d->widget, &ImageWidget::zoomIn);
    connect(d->buttonZoomout, &QToolButton::clicked, d->widget, &ImageWidget::zoomOut);
    connect(d->buttonRestore, &QToolButton::clicked, this, [this] {
        if (!d->detected.isEmpty())
            d->widget->setRoi(d->detected);
    });
    connect(d->widget, &ImageWidget::scrollChange, this, [this](int dx, int dy) {
        QScrollBar *h = d->scrollArea->horizontalScrollBar();
        QScrollBar *v = d->scrollArea->verticalScrollBar();
        h->setValue(h->value() - dx);
        v->setValue(v->value() - dy);
    });
    connect(d->checkAuto, &QGroupBox::toggled, this, &ImagePerspectiveDialog::setAutoGroup);
    connect(d->radioNormal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            d->sliderQuality->setValue(0);
    });
    connect(d->radioFine, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            d->sliderQuality->setValue(d->sliderQuality->maximum() / 2);
    });
    connect(d->radioHyper, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            d->sliderQuality->setValue(d->sliderQuality->maximum());
    });
    connect(d->sliderQuality, &QSlider::valueChanged, this,
            [this](int v) { d->spinBoxQuality->setValue(v / 10.0); });
    connect(d->spinBoxQuality, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ImagePerspectiveDialog::setQuality);
}

QSizeF ImagePerspectiveDialog::imageMillimetres() const
{
    if (d->image.isNull())
        return {};
    return QSizeF(d->image.width() * 1000.0 / Vennor::ImageFile::dotsPerMeterX(d->image),
                  d->image.height() * 1000.0 / Vennor::ImageFile::dotsPerMeterY(d->image));
}

void ImagePerspectiveDialog::setAutoGroup(bool on)
{
    if (!on || d->image.isNull())
        return;
    const int r = d->image.width() - 1, b = d->image.height() - 1;
    d->widget->setRoi(QPolygon({QPoint(0, 0), QPoint(0, b), QPoint(r, b), QPoint(r, 0)}));
    const QSizeF mm = imageMillimetres();
    d->editX->setValue(mm.width());
    d->editY->setValue(mm.height());
}

void ImagePerspectiveDialog::setQuality(double factor)
{
    if (d->image.isNull())
        return;
    const double f = factor == 0 ? 1.0 : factor;
    const QSizeF mm = imageMillimetres();
    d->editX->setValue(mm.width() * f);
    d->editY->setValue(mm.height() * f);
}

bool ImagePerspectiveDialog::loadImage(const QString &path)
{
    QString why;
    const QImage image = Vennor::ImageFile::load(path, pixelLimit(), &why);
    if (image.isNull()) {
        note(why);
        WarningPrompter::current().warning(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Warning")), why);
        return false;
    }
    d->image = image;
    d->widget->setImage(image);
    d->widget->setEditable(true);

    Vennor::OpenCVTrace marks(this);
    marks.setPixelLimit(pixelLimit());
    bool ok = false;
    const double side = setting("MarkSide", Vennor::OpenCVTrace::kDefaultMarkSide).toDouble(&ok);
    if (ok && side > 0)
        marks.setMarkSide(side);
    double width = 0, height = 0;
    d->detected = marks.getPerspectiveRectFromMark(path, width, height);
    d->widget->setRoi(d->detected);

    const QSizeF mm = imageMillimetres();
    const int maximum = 10 * int(std::lround(1000.0 / std::max(mm.width(), mm.height())));
    d->sliderQuality->setMaximum(maximum);
    d->spinBoxQuality->setMaximum(maximum / 10.0);
    d->imagePath = path;
    d->editX->setValue(width * 10);
    d->editY->setValue(height * 10);
    if (d->autoMode)
        d->checkAuto->setChecked(true);
    return true;
}

QList<Vennor::Polygon> ImagePerspectiveDialog::tracedPolygons() const
{
    return d->polygons;
}

QPolygon ImagePerspectiveDialog::detectedQuad() const
{
    return d->detected;
}

QString ImagePerspectiveDialog::resultNote() const
{
    return d->note;
}

bool ImagePerspectiveDialog::isWaiting() const
{
    return !d->pending.isNull();
}

void ImagePerspectiveDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit d->buttonStart->clicked();
    if (d->image.isNull())
        return;
    const QRect area = d->scrollArea->rect();
    const double w = area.width() * 0.95, h = area.height() * 0.95;
    d->widget->setScale(std::min(w / d->image.width(), h / d->image.height()));
}

void ImagePerspectiveDialog::note(const QString &text)
{
    d->note = text;
    d->labelRes->setPixmap(QPixmap());
    d->labelRes->setText(text);
}

void ImagePerspectiveDialog::showResult(const QString &file)
{
    d->note.clear();
    const QPixmap pixmap(file);
    d->labelRes->setPixmap(pixmap.isNull() ? QPixmap()
                                           : pixmap.scaled(d->scrollArea_2->size(), Qt::KeepAspectRatio,
                                                           Qt::FastTransformation));
}

void ImagePerspectiveDialog::on_buttonStart_clicked()
{
    if (d->image.isNull() || isWaiting())
        return;
    const qint64 mmX = qint64(d->editX->value());
    const qint64 mmY = qint64(d->editY->value());
    if (mmX < 1 || mmY < 1)
        return;
    const qint64 pixelsX = Vennor::ImageFile::pixelsFor(Vennor::ImageFile::dotsPerMeterX(d->image), mmX);
    const qint64 pixelsY = Vennor::ImageFile::pixelsFor(Vennor::ImageFile::dotsPerMeterY(d->image), mmY);
    if (pixelsX < 2 || pixelsY < 2 || pixelsX * pixelsY > pixelLimit()) {
        note(tr("The straightened picture would be %1 x %2 pixels; the limit is %3 pixels.")
                 .arg(pixelsX)
                 .arg(pixelsY)
                 .arg(pixelLimit()));
        return;
    }
    const QString problem = Vennor::OpenCVTrace::quadProblem(QPolygonF(d->widget->roi()));
    if (!problem.isEmpty()) {
        note(problem);
        return;
    }
    Vennor::OpenCVTrace straighten(this);
    straighten.setPixelLimit(pixelLimit());
    const QString straight = straighten.doPerspective(d->imagePath, d->widget->roi(), double(pixelsX),
                                                      double(pixelsY));
    if (straight.isEmpty()) {
        note(straighten.errorString());
        return;
    }
    showResult(straight);
    if (d->cbRemoveBG->isChecked())
        removeBG(straight);
    else
        traceImage(straight);
}

bool ImagePerspectiveDialog::removalReplyUsable(QNetworkReply *reply, QByteArray *body, QString *why) const
{
    *body = reply->readAll();
    auto serviceText = [body]() {
        const QJsonObject object = QJsonDocument::fromJson(*body).object();
        for (const char *key : {"msg", "message", "error"})
            if (object.contains(QLatin1String(key)))
                return object.value(QLatin1String(key)).toVariant().toString();
        return QString::fromUtf8(body->left(300)).trimmed();
    };
    if (reply->error() != QNetworkReply::NoError) {
        const QString text = serviceText();
        *why = text.isEmpty() ? reply->errorString() : reply->errorString() + QLatin1Char('\n') + text;
        return false;
    }
    QBuffer buffer(body);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > pixelLimit()
        || reader.read().isNull()) {
        const QString text = serviceText();
        *why = text.isEmpty() ? tr("The service answered no picture.") : text;
        return false;
    }
    return true;
}

QString ImagePerspectiveDialog::removeBG(QString imageFile)
{
    if (isWaiting())
        return imageFile;
    QFile file(imageFile);
    if (!file.open(QIODevice::ReadOnly)) {
        WarningPrompter::current().warning(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Warring")), tr("%1 cannot be read.").arg(imageFile));
        return imageFile;
    }
    const QByteArray content = file.readAll();
    file.close();

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/files"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image\"; filename=\"%1\"").arg(imageFile));
    part.setBody(content);
    multiPart->append(part);
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/backend/api/v1/image/rembg")
                                     .arg(setting("ImageServer", QString()).toString())));
    request.setRawHeader("Authorization", CSVGContext::instance().loginToken().toUtf8());

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(request, multiPart);
    multiPart->setParent(reply);
    d->pending = reply;

    QPushButton *ok = d->buttonBox->button(QDialogButtonBox::Ok);
    const bool okWasEnabled = ok->isEnabled();
    ok->setEnabled(false);
    d->buttonStart->setEnabled(false);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool ok2 = false;
    const int seconds = setting("ImageServerTimeout", kDefaultRemovalTimeout).toInt(&ok2);
    timeout.start(1000 * (ok2 && seconds > 0 ? seconds : kDefaultRemovalTimeout));
    if (!reply->isFinished())
        loop.exec();
    d->pending = nullptr;
    d->buttonStart->setEnabled(true);
    ok->setEnabled(okWasEnabled);

    QByteArray body;
    QString why;
    if (!removalReplyUsable(reply, &body, &why)) {
        reply->deleteLater();
        WarningPrompter::current().warning(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Warring")), why);
        return imageFile;
    }
    reply->deleteLater();
    QSaveFile out(imageFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        WarningPrompter::current().warning(uiText(QT_TRANSLATE_NOOP("UIPerspective", "Warring")), tr("%1 cannot be written.").arg(imageFile));
        return imageFile;
    }
    traceImage(imageFile);
    return imageFile;
}

void ImagePerspectiveDialog::reject()
{
    if (d->pending) {
        d->pending->abort();
        return;
    }
    QDialog::reject();
}

void ImagePerspectiveDialog::traceImage(QString image)
{
    showResult(image);
    QString why;
    const QImage picture = Vennor::ImageFile::load(image, pixelLimit(), &why);
    if (picture.isNull()) {
        note(why);
        return;
    }
    // Same format as the file had.
    QImageWriter writer(image, QImageReader::imageFormat(image));
    if (!writer.write(picture.mirrored(false, true))) {
        note(tr("The picture cannot be written: %1").arg(writer.errorString()));
        return;
    }
    Vennor::TraceSetting setting(this);
    setting.setAlphaMax(0.5);
    setting.setOptiCurve(true);
    setting.setCurveTolerance(0.01);
    Vennor::ImageTrace tracer(this);
    tracer.setPixelLimit(pixelLimit());
    // Millimetres per pixel from the loaded picture: the rembg answer's PNG
    // has no resolution of its own.
    const QImage &resolution = d->image.isNull() ? picture : d->image;
    const QList<Vennor::Polygon> polygons =
        tracer.trace(image, setting, 1000.0 / Vennor::ImageFile::dotsPerMeterX(resolution),
                     1000.0 / Vennor::ImageFile::dotsPerMeterY(resolution), d->cbReversalColor->isChecked());
    if (!tracer.traced()) {
        note(tracer.errorString());
        return;
    }
    d->polygons = polygons;
    d->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}
