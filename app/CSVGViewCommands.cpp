/*
 * Carries out the editing and view commands on this canvas. Commands described by a CanvasCommand
 * go through runCommand, which checks the selection, runs them guarded and does the follow-up
 * their flags ask for. Those that need a dialog, a question or several steps have a method of
 * their own here. Most change the document first, then repaint if it marked the scene dirty, then
 * let the host update its actions. Canvas colours also discard the cached squares, because the
 * page is painted into them.
 */
#include "app/CSVGView.h"

#include "app/CSVGScene.h"
#include "app/CanvasCommandContext.h"
#include "app/CanvasTileCache.h"
#include "app/CanvasHost.h"
#include "app/CanvasTextDialog.h"
#include "app/DrawingDialogFactory.h"
#include "app/UserChooser.h"
#include "geometry/WarningPrompter.h"
#include "app/SVGPathItem.h"
#include "edit/CSVGAlignment.h"
#include "edit/CSVGContentInsertion.h"
#include "edit/CSVGDataRepair.h"
#include "edit/CSVGOffsetting.h"
#include "edit/CSVGPathDrawing.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGShapeBoolean.h"
#include "edit/CSVGTearLine.h"
#include "edit/CSVGTools.h"
#include "edit/CSVGUndoCommands.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGElementImage.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "app/DrawingImages.h"

#include <QDateTime>
#include <QFile>
#include <QGraphicsPathItem>
#include <QMessageBox>
#include <QTimer>

void CSVGView::repaintIfDirty()
{
    if (m_document.isSceneDirty())
        repaint();
}

void CSVGView::refreshActions()
{
    if (m_frame)
        m_frame->updateActions();
}

// The text tool's dialog ------------------------------------------------------------

CanvasTextDialog *CSVGView::textDialog() const
{
    // Null again once the dialog is destroyed, since the guarded pointer clears itself.
    return m_textDialog.data();
}

void CSVGView::openTextDialog()
{
    DrawingDialogFactory *dialogs = DrawingDialogFactory::current();
    if (!dialogs)
        return;
    // At most one text dialog exists per canvas: the old one goes first, and with it any position
    // pick it had started.
    delete m_textDialog.data();
    m_pickTextPosition = false;
    m_textDialog = dialogs->createTextDialog(this, QPointF(0, 0), this);
    if (m_textDialog)
        m_textDialog->show();
}

bool CSVGView::pickTextPosition(const QPoint &viewPoint)
{
    // A pick is good for one click. True tells the caller that the click was used up; without a
    // pick or with the dialog gone it stays available to the tool.
    if (!m_pickTextPosition || !m_textDialog)
        return false;
    m_textDialog->setPosition(mapToScene(viewPoint));
    m_pickTextPosition = false;
    return true;
}

// Styles ---------------------------------------------------------------------------------

void CSVGView::applyStyle(const QStringList &names, const QStringList &values, bool storeAsDefaults)
{
    m_document.setTextElement(names, values, storeAsDefaults);
    repaintIfDirty();
}

void CSVGView::OntextChanged(QString strName, QString strValue)
{
    m_document.setTextElement(QStringList{strName}, QStringList{strValue}, false);
    repaintIfDirty();
    refreshActions();
}

// The command road ----------------------------------------------------------------------------

bool CSVGView::runCommand(CanvasCommandId id, const QVariant &argument)
{
    // True means that the command was started, not that it succeeded: what it throws ends in
    // runGuarded, and the follow-up below still runs, so a half-done change is shown too.
    const CanvasCommand &command = CanvasCommand::of(id);
    if (command.need == CanvasCommand::NeedsSelection && !hasSelection(true))
        return false;
    // The context holds references to this canvas's document and session, so it must not outlive
    // this call. Without a host the canvas rectangle is a default one.
    CanvasCommandContext context{*this, m_document, m_session, m_frame ? m_frame->canvasRect() : CSVGRect(),
                                 argument};
    runGuarded(command.name, [&] { command.run(context); });
    // The follow-up is a set of bits, so one command can ask for several of these steps.
    if (command.after & CanvasCommand::RepaintIfChanged)
        repaintIfDirty();
    if (command.after & CanvasCommand::Repaint)
        repaint();
    if (command.after & (CanvasCommand::RefreshActions | CanvasCommand::AlwaysRefreshActions))
        refreshActions();
    return true;
}

void CSVGView::OnPrintImage()
{
    const QString folder = UserChooser::current().directory(this, QString(), QString());
    if (!folder.isEmpty())
        DrawingImages::printSelectedImages(&m_document, folder);
}

void CSVGView::removeRulers()
{
    // Deleting a graphics item also takes it out of its scene; the list is emptied afterwards so
    // that no dangling pointers stay in it.
    for (QGraphicsItem *ruler : qAsConst(m_rulers))
        delete ruler;
    m_rulers.clear();
}

void CSVGView::setCanvasSize(const QRectF &rect)
{
    m_document.setPageRect(rect);
}

// Commands with steps of their own -----------------------------------------------------------

void CSVGView::OnDel()
{
    // Restarting the blink clock holds the caret as it is for the next 500 ms, because timerEvent
    // toggles it only after that time.
    if (CSVGSelectionCommands::deleteSelection(&m_document))
        m_blinkClock = QDateTime::currentDateTime();
    repaintIfDirty();
    refreshActions();
}

void CSVGView::OnClear()
{
    UserQuestion question;
    question.icon = QMessageBox::Information;
    question.title = tr("Clear");
    question.text = tr("Are you sure you want to empty all the pieces");
    question.acceptText = tr("OK");
    question.rejectText = tr("Cancel");
    question.acceptIsDefault = false;
    if (!UserChooser::current().confirm(this, question))
        return;
    m_document.clear();
    m_document.newDocument();
    repaintIfDirty();
    refreshActions();
}

void CSVGView::OnRepairData()
{
    // A negative precision stands for "ask the user".
    OnRepairData(-1);
}

void CSVGView::OnRepairData(int deta)
{
    // Zero or more is used without asking. When the question is cancelled, the method returns
    // before the tool or the drawing is touched.
    int precision = deta;
    if (deta < 0 &&
        !UserChooser::current().integer(this, tr("precision"), tr("Please enter a precision value"), 1000, 1, 1000000,
                                        10, &precision))
        return;
    CSVGTools::setTool(&m_document, m_session, CSVGTools::Select);
    CSVGDataRepair::repairData(&m_document, precision);
    repaintIfDirty();
    refreshActions();
}

// A picture's size in millimetres as an inserted image gets it: pixels over whole
// dots per millimetre (a picture that states under one dot per millimetre counts one).
static QSize insertedImageSize(const QImage &picture)
{
    // The division is a whole-number one: 3780 dots per metre give 3 dots per millimetre, so 300
    // pixels become 100 mm.
    const int dotsX = qMax(1, picture.dotsPerMeterX() / 1000);
    const int dotsY = qMax(1, picture.dotsPerMeterY() / 1000);
    return QSize(int(double(picture.width()) / dotsX), int(double(picture.height()) / dotsY));
}

// The picture of the one selected image, replaced as one undoable step and sized
// as an inserted picture is.
void CSVGView::OnReplaceImage()
{
    CSVGElement *element = CSVGSelectionQueries::singleSelection(&m_document, true);
    if (!element || element->typeId() != CSVGElementType::Image)
        return;
    const QString path = UserChooser::current().openFileName(this, tr("Open File..."), QStringLiteral("."),
                                                             tr("image (*.png *.jpg *.bmp);;All(*.*)"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QString base64 = QString::fromLatin1(file.readAll().toBase64());
    // Decoded before anything changes, so an unreadable file leaves the element and the undo
    // history alone.
    const QImage picture = CSVGElementImage::imageFromHref(base64);
    if (picture.isNull()) {
        WarningPrompter::current().warning(tr("Warning"), tr("The file is no picture that can be read."));
        return;
    }
    const QSize size = insertedImageSize(picture);
    // Groups the three attribute changes, so that a single undo takes back size and picture
    // together.
    auto *composite = new CActionComposite(&m_document);
    const QStringList names{QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("xlink:href")};
    const QStringList values{CSVGContext::integerToText(size.width()), CSVGContext::integerToText(size.height()),
                             QStringLiteral("data:image/png;base64,") + base64};
    for (int i = 0; i < names.size(); ++i) {
        // The action must be made before the attribute is set and record the new state after it;
        // in another order it could not hold both sides of the change.
        auto *action = new CActionAttr(&m_document, element, names.at(i));
        composite->add(action);
        element->setAttribute(names.at(i), values.at(i), true);
        action->recordNewState();
    }
    m_document.history().push(composite);
    // The attributes were set directly, so the shape's path is rebuilt to match the new width and
    // height.
    if (CSVGElementShape *shape = element->toShape())
        shape->buildPath();
    m_document.clearSelection();
    m_document.selectElement(element, Qt::green);
    m_document.setSceneDirty(true, true);
    repaint();
}

void CSVGView::createTemplate()
{
    // Works as a switch: the second call removes the outlines again. They are items of the scene
    // only and are not added to the document.
    m_templateMode = !m_templateMode;
    if (!m_templateMode) {
        for (QGraphicsPathItem *outline : qAsConst(m_templateOutlines))
            delete outline;
        m_templateOutlines.clear();
        return;
    }
    if (!hasSelection(true))
        return;
    QPen pen(QColor(100, 170, 50));
    pen.setDashPattern({10, 5});
    // Two screen units expressed in scene units, 0.5 at scale 4. The lower limit keeps a scale of
    // zero from dividing by zero.
    pen.setWidthF(2.0 / qMax(currentScale(), 1e-9));
    for (CSVGElement *element : m_document.selectedElements()) {
        if (!element->isShape())
            continue;
        auto *outline = new QGraphicsPathItem(CSVGDocument::elementOutline(element));
        outline->setFlag(QGraphicsItem::ItemIsSelectable, false);
        outline->setFlag(QGraphicsItem::ItemIsMovable, false);
        outline->setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
        outline->setPen(pen);
        scene()->addItem(outline);
        m_templateOutlines.append(outline);
    }
    // The dashed outline stands out for a second before updateTemplate makes it thin. With this
    // view as the context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(1000, this, &CSVGView::updateTemplate);
}

void CSVGView::updateTemplate()
{
    // If the template was switched off in the meantime, the list is empty and nothing happens.
    for (QGraphicsPathItem *outline : qAsConst(m_templateOutlines)) {
        // Below zero puts the outline behind items with the default z value. A pen of width 0 is
        // cosmetic: one pixel wide at every zoom.
        outline->setZValue(-1);
        QPen pen = outline->pen();
        pen.setWidthF(0);
        outline->setPen(pen);
    }
}

// Canvas colours -------------------------------------------------------------------------

void CSVGView::showCanvasColor(const QColor &colour)
{
    // Choosing a colour also turns the background on, so it shows even after OnCanvasNoBack.
    CSVGSelectionCommands::setCanvasBackground(&m_document, m_session, true);
    CSVGSelectionCommands::setCanvasColor(&m_document, m_session, colour);
    // The page is part of the cached squares.
    if (m_tiles)
        m_tiles->invalidateAll();
    viewport()->update();
}

void CSVGView::OnCanvasDeepBlack()
{
    showCanvasColor(QColor(16, 32, 52));
    repaint();
}

void CSVGView::OnCanvasDeepBlue()
{
    showCanvasColor(QColor(14, 18, 65));
    repaint();
}

void CSVGView::OnCanvasMidBlue()
{
    showCanvasColor(QColor(21, 28, 100));
    repaint();
}

void CSVGView::OnCanvasLightBlue()
{
    showCanvasColor(QColor(29, 36, 133));
    repaint();
}

void CSVGView::OnCanvasWhite()
{
    showCanvasColor(QColor(255, 255, 255));
    repaint();
}

void CSVGView::OnCanvasMoreColor()
{
    // An invalid colour means that none was chosen; the canvas then keeps its present background.
    const QColor colour = UserChooser::current().color(nullptr, Qt::white);
    if (colour.isValid())
        showCanvasColor(colour);
}

void CSVGView::OnCanvasNoBack()
{
    CSVGSelectionCommands::setCanvasBackground(&m_document, m_session, false);
    if (m_tiles)
        m_tiles->invalidateAll();
    viewport()->update();
}

// Inset expansion ----------------------------------------------------------------------------

void CSVGView::PartialExpand(double distance)
{
    // Only selects the tool and stores the distance; the drawing itself is not changed here.
    CSVGTools::setTool(&m_document, m_session, CSVGTools::PartialExpand);
    m_expandDistance = distance;
}

// Fills, pictures and text -----------------------------------------------------------------

void CSVGView::insertFormattedText(const QString &text, const QTextCharFormat &format, const QPointF &position)
{
    CSVGContentInsertion::insertFormattedText(&m_document, text, format, position);
    m_document.setSceneDirty(true, true);
    repaint();
}

void CSVGView::OnDrawImage()
{
    // An empty path is passed on as it is, since insertImageFile ignores it.
    insertImageFile(UserChooser::current().openFileName(this, tr("Open File..."), QStringLiteral("."),
                                                        tr("image (*.png *.jpg *.bmp);;All(*.*)")));
}

// Any file may be chosen ("All"): one that is no picture inserts nothing and says so.
void CSVGView::insertImageFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QString base64 = QString::fromLatin1(file.readAll().toBase64());
    if (CSVGElementImage::imageFromHref(base64).isNull()) {
        WarningPrompter::current().warning(tr("Warning"), tr("The file is no picture that can be read."));
        return;
    }
    CSVGContentInsertion::insertImage(&m_document, base64);
    repaintIfDirty();
    refreshActions();
}

// The tear line ------------------------------------------------------------------------------

bool CSVGView::createTearLine(bool b)
{
    // Only the call with b set needs a selection, asks the user and can return true; the other one
    // repaints and returns false.
    if (b && !hasSelection(true))
        return false;
    const QList<CSVGElement *> added = CSVGTearLine::createTearLine(&m_document, b);
    if (!b) {
        repaint();
        return false;
    }
    // The width of the material the pieces and tear lines now take.
    QRectF bounds;
    // Unites the bounds of the root's children that are shapes or marked as tear lines. A tear
    // line that is no shape is measured by its outline.
    for (CSVGElement *child : m_document.rootElement()->children()) {
        CSVGElementShape *shape = child->toShape();
        const bool tearLine = child->getAttribute(QStringLiteral("tear_line")) == QLatin1String("true");
        if (!shape && !tearLine)
            continue;
        const QRectF r = shape ? shape->bounds().toQRectF() : CSVGDocument::elementOutline(child).boundingRect();
        // A rectangle that has no size yet is replaced rather than united, otherwise the origin
        // could be counted in.
        if (bounds.width() < 1e-5 && bounds.height() < 1e-5)
            bounds = r;
        else
            bounds = bounds.united(r);
    }
    const int unit = CSVGContext::instance().unit();
    // The height of the bounds is shown as the width: the material's width runs along the
    // drawing's y axis.
    QString text = tr("After generating the tear film line, the width is %1 mm. Do you want to continue?")
                       .arg(CSVGContext::lengthText(bounds.height(), true, unit, 2));
    // The number was already formatted for the unit; only the unit's name in the translated
    // sentence is exchanged here.
    if (unit == 1)
        text.replace(QStringLiteral("mm"), QStringLiteral("in"));
    const QString note = tr("Note that the generated tear line is the actual cut line, which cannot be moved. "
                            "Please do not move the graphics and overlap the tear line!");
    UserQuestion question;
    question.icon = QMessageBox::Warning;
    question.title = tr("Warning");
    question.text = QStringLiteral("%1<br/><p style = \"color:rgb(255, 0, 0); \">%2</p>").arg(text, note);
    question.acceptText = tr("Continue");
    question.rejectText = tr("Cancel");
    question.fixedSize = true;
    const bool kept = UserChooser::current().confirm(this, question);
    // The pieces are moved only after the user agrees, so a refusal has just the added lines to
    // take back.
    if (kept)
        runCommand(CanvasCommandId::MoveToLeftBottom);
    else
        // Only the line just made goes: a tear line the user kept earlier stays.
        CSVGTearLine::removeTearLines(&m_document, added);
    repaint();
    return kept;
}

// Undo, also of the last node of a path being drawn ---------------------------------------------

void CSVGView::OnUndo()
{
    // While a path is being drawn, undo works on that path and leaves the document's history
    // alone. With three segments the last is dropped and the path is finished with two; with fewer
    // than two nothing is dropped.
    if (m_document.currentTool() == CSVGTools::Path && m_pathItem) {
        CSVGElementPath *path = m_pathItem->element();
        if (path->segmentCount() >= 2) {
            CSVGPathDrawing::dropLastSegment(path);
            finishPath(false);
        }
    } else {
        CSVGUndoCommands::undo(&m_document, m_session);
    }
    repaintIfDirty();
    refreshActions();
}
