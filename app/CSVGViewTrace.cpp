/*
 * Turns a picture into path elements of the drawing. traceImageFile has the user choose files,
 * puts a white-backed JPEG copy of the first into a temporary folder, and passes that copy to a
 * dialog from the installed factory, which fills a list of polygons. Each polygon becomes a path
 * under the root with its holes as child paths, all within one composite action. A cancelled
 * choice, an unreadable picture or an empty result leaves the document unchanged.
 */
#include "CSVGView.h"

#include "UserChooser.h"
#include "ImageTraceDialogFactory.h"
#include "edit/CSVGShapeUtils.h"
#include "geometry/DouglasPeuckerSimplify.h"
#include "geometry/WarningPrompter.h"
#include "svg/CActionAdd.h"
#include "svg/CActionComposite.h"
#include "svg/context/CSVGContext.h"
#include "trace/ImageFile.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>

namespace {

ImageTraceDialogFactory *g_traceDialogs = nullptr;

qint64 imagePixelLimit()
{
    // The limit comes from a setting that is read anew for each picture.
    return Vennor::ImageFile::pixelLimitFrom(CSVGContext::instance().value(QStringLiteral("ImagePixelLimit")));
}

// The picture on white (a transparent part must not become stray memory),
// as a JPEG in the command's folder, its resolution kept.
QString whiteCopy(const QString &source, const QString &folder)
{
    QString why;
    const QImage picture = Vennor::ImageFile::load(source, imagePixelLimit(), &why);
    if (picture.isNull()) {
        WarningPrompter::current().warning(CSVGView::tr("Warning"), why);
        return {};
    }
    QImage canvas(picture.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is saved.
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
    }
    // A new QImage has a default resolution of its own, so the source's is carried over by hand.
    canvas.setDotsPerMeterX(picture.dotsPerMeterX());
    canvas.setDotsPerMeterY(picture.dotsPerMeterY());
    const QString copy = folder + QStringLiteral("/IMG_") + QUuid::createUuid().toString() + QStringLiteral(".jpg");
    if (!canvas.save(copy, "JPG", 95)) {
        WarningPrompter::current().warning(CSVGView::tr("Warning"),
                                           QObject::tr("The picture cannot be copied to %1.").arg(folder));
        return {};
    }
    return copy;
}

QPainterPath simplifiedHole(const QPainterPath &hole)
{
    static const DouglasPeuckerSimplify simplify;
    QPainterPath path;
    // Curves become polygons here and are then thinned, so the result has straight lines only.
    for (const QPolygonF &polygon : hole.toFillPolygons())
        path.addPolygon(simplify.simplify(polygon, 1e-6));
    return path;
}

} // namespace

ImageTraceDialogFactory *ImageTraceDialogFactory::current()
{
    return g_traceDialogs;
}

void ImageTraceDialogFactory::install(ImageTraceDialogFactory *factory)
{
    g_traceDialogs = factory;
}

void CSVGView::traceImage()
{
    traceImageFile(false);
}

void CSVGView::vectorizeImage()
{
    traceImageFile(true);
}

void CSVGView::traceImageFile(bool vectorize)
{
    const QStringList files = UserChooser::current().openFileNames(
        this, tr("Open File..."), QStringLiteral("."), tr("Image") + QStringLiteral("(*.png *.jpg)"));
    if (files.isEmpty())
        return;
    ImageTraceDialogFactory *factory = ImageTraceDialogFactory::current();
    if (!factory)
        return;
    // Every file of the command, the dialog's too, lives here until it ends.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        WarningPrompter::current().warning(CSVGView::tr("Warning"), folder.errorString());
        return;
    }
    const QString copy = whiteCopy(files.first(), folder.path());
    if (copy.isEmpty())
        return;
    QList<Vennor::Polygon> polygons;
    if (!factory->runDialog(vectorize, copy, this, &polygons))
        return;

    // Tested before the composite is made, so an empty result leaves no empty undo step.
    CSVGElement *root = m_document.rootElement();
    if (!root || polygons.isEmpty())
        return;
    // One undo step takes all the outlines out again.
    auto *composite = new CActionComposite(&m_document);
    // The composite joins the history while still empty; each outline's action is added to it
    // below.
    m_document.history().push(composite);
    for (const Vennor::Polygon &polygon : polygons) {
        CSVGElement *outer = CSVGUtils::createPathElement(&m_document, polygon.path());
        // A polygon that gives no element is skipped together with its holes.
        if (!outer)
            continue;
        for (const Vennor::Polygon &hole : polygon.children()) {
            // Only vectorizing thins the holes; outer outlines are used as they came in both
            // modes.
            const QPainterPath path = vectorize ? simplifiedHole(hole.path()) : hole.path();
            if (CSVGElement *inner = CSVGUtils::createPathElement(&m_document, path))
                outer->addChild(inner, false, true);
        }
        root->appendChild(outer, true);
        outer->updateMatrix(nullptr, true);
        composite->add(new CActionAdd(&m_document, root, outer));
    }
    // Reported once for all outlines rather than once per path.
    m_document.emitChanged();
    repaint();
}
