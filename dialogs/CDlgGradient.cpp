/*
 * Edits a colour gradient in memory and turns it into SVG markup. m_stops is the shared state:
 * presets, the stop bar, the colour menu and the slider change it, and drawStopBar() and
 * drawPreview() redraw from it. The current colour lives in the "color" property of the colour
 * button, where the slider handler and newly inserted stops read it. Mouse input on the two labels
 * arrives through eventFilter(). The stops are kept in ascending order of offset, which inserting,
 * removing and drawing rely on.
 */
#include "dialogs/CDlgGradient.h"

#include "app/CMenuColor.h"
#include "dialogs/DialogResources.h"
#include "dialogs/FormWidget.h"
#include "svg/CSVGXmlNode.h"
#include "svg/context/CSVGContext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QSlider>

#include <algorithm>

struct CDlgGradient::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(Gradient)
public:
    // Q_DECLARE_TR_FUNCTIONS ends with private access, so the label above is needed for the dialog
    // to reach these members.
    QGroupBox *groupBox, *groupBox_2, *groupBox_3, *groupBox_4, *groupBox_5, *groupBox_6, *groupBox_7;
    QComboBox *comboBoxHis;
    QPushButton *directions[5];
    QLabel *LabelPeView, *LabelMultiColor;
    QPushButton *pushButtonHeadToTail, *pushButtonColorPick, *pushButtonOK, *pushButtonCancel;
    QSlider *horizontalSlider;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("Gradient"));
        dialog->resize(672, 410);
        groupBox = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox"), 10, 10, 251, 81);
        comboBoxHis = formWidget<QComboBox>(groupBox, QStringLiteral("comboBoxHis"), 10, 20, 231, 51);
        comboBoxHis->setIconSize(QSize(200, 50));
        groupBox_2 = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox_2"), 280, 10, 371, 81);
        static const char *const names[5] = {"pushButtonLeftToRight", "pushButtonTopToBottom",
                                             "pushButtonLeftBottomToRightTop", "pushButtonLeftTopToRightBottom",
                                             "pushButtonRadient"};
        // The index in directions is also the gradient kind that the button selects: 0 to 3 are
        // linear, 4 is radial. The buttons stand 70 pixels apart, at x = 20, 90, 160, 230 and 300.
        for (int i = 0; i < 5; ++i)
            directions[i] = formWidget<QPushButton>(groupBox_2, QString::fromLatin1(names[i]), 20 + 70 * i, 20, 48, 48);
        groupBox_3 = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox_3"), 20, 100, 241, 251);
        LabelPeView = formWidget<QLabel>(groupBox_3, QStringLiteral("LabelPeView"), 20, 30, 200, 200);
        LabelPeView->setMouseTracking(true);
        groupBox_4 = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox_4"), 280, 110, 371, 241);
        groupBox_5 = formWidget<QGroupBox>(groupBox_4, QStringLiteral("groupBox_5"), 10, 20, 351, 101);
        LabelMultiColor = formWidget<QLabel>(groupBox_5, QStringLiteral("LabelMultiColor"), 20, 30, 281, 51);
        pushButtonHeadToTail = formWidget<QPushButton>(groupBox_5, QStringLiteral("pushButtonHeadToTail"), 300, 30, 41, 51);
        groupBox_6 = formWidget<QGroupBox>(groupBox_4, QStringLiteral("groupBox_6"), 10, 130, 101, 101);
        pushButtonColorPick = formWidget<QPushButton>(groupBox_6, QStringLiteral("pushButtonColorPick"), 20, 20, 64, 64);
        groupBox_7 = formWidget<QGroupBox>(groupBox_4, QStringLiteral("groupBox_7"), 130, 130, 221, 101);
        horizontalSlider = formWidget<QSlider>(groupBox_7, QStringLiteral("horizontalSlider"), 20, 40, 181, 22);
        horizontalSlider->setOrientation(Qt::Horizontal);
        horizontalSlider->setRange(0, 100);
        pushButtonOK = formWidget<QPushButton>(dialog, QStringLiteral("pushButtonOK"), 440, 367, 93, 31);
        pushButtonCancel = formWidget<QPushButton>(dialog, QStringLiteral("pushButtonCancel"), 560, 367, 93, 31);

        QWidget::setTabOrder(pushButtonColorPick, horizontalSlider);
        QWidget::setTabOrder(horizontalSlider, pushButtonHeadToTail);
        QWidget::setTabOrder(pushButtonHeadToTail, directions[4]);
        // The direction buttons are chained backwards, from 4 down to 0, and the preset list comes
        // last.
        for (int i = 4; i > 0; --i)
            QWidget::setTabOrder(directions[i], directions[i - 1]);
        QWidget::setTabOrder(directions[0], comboBoxHis);
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        auto tr = [](const char *text) { return QCoreApplication::translate("Gradient", text); };
        dialog->setWindowTitle(tr("渐变色填充"));
        groupBox->setTitle(tr("从模板选择"));
        groupBox_2->setTitle(tr("填充方向选择"));
        groupBox_3->setTitle(tr("预览"));
        LabelPeView->setText(tr("Label"));
        groupBox_4->setTitle(tr("渐变调整"));
        groupBox_5->setTitle(tr("左键单击增加/右键单击三角形删除"));
        LabelMultiColor->setText(tr("TextLabel"));
        pushButtonHeadToTail->setText(QStringLiteral("<->"));
        groupBox_6->setTitle(tr("颜色选择"));
        groupBox_7->setTitle(tr("透明度"));
        pushButtonOK->setText(tr("确定"));
        pushButtonCancel->setText(tr("取消"));
    }
};

CDlgGradient::CDlgGradient(QWidget *parent) : QDialog(parent), ui(new Form)
{
    ensureDialogResources();
    ui->setupUi(this);
    m_stops = {{QColor(Qt::white), 0.0, false}, {QColor(Qt::black), 1.0, false}};
    // The middle of the 200 by 200 preview, which is also the fixed centre of the radial gradient.
    m_focal = QPoint(100, 100);
    m_kind = 0;

    const QPixmap tiles(QStringLiteral(":/images/gradienttype.png"));
    // The picture holds five 32-pixel tiles side by side in the order of the kinds; tile 3, for
    // example, starts at x = 96.
    for (int i = 0; i < 5; ++i) {
        ui->directions[i]->setIcon(QIcon(tiles.copy(32 * i, 0, 32, 32)));
        ui->directions[i]->setIconSize(QSize(32, 32));
    }
    ui->pushButtonColorPick->setIconSize(QSize(64, 64));
    m_menu = new CMenuColor(0, this);

    connect(ui->pushButtonColorPick, &QPushButton::clicked, this, &CDlgGradient::OnColorMenu);
    connect(m_menu, &CMenuColor::colorSelected, this, &CDlgGradient::OnColor);
    connect(ui->horizontalSlider, &QSlider::valueChanged, this, &CDlgGradient::OnSlidervalueChanged);
    connect(ui->comboBoxHis, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgGradient::OncurrentHistoryIndexChanged);
    connect(ui->pushButtonHeadToTail, &QPushButton::clicked, this, &CDlgGradient::OnHeadToTail);
    connect(ui->directions[0], &QPushButton::clicked, this, &CDlgGradient::OnButton1);
    connect(ui->directions[1], &QPushButton::clicked, this, &CDlgGradient::OnButton2);
    connect(ui->directions[2], &QPushButton::clicked, this, &CDlgGradient::OnButton3);
    connect(ui->directions[3], &QPushButton::clicked, this, &CDlgGradient::OnButton4);
    connect(ui->directions[4], &QPushButton::clicked, this, &CDlgGradient::OnButton5);
    connect(ui->pushButtonOK, &QPushButton::clicked, this, &CDlgGradient::OnOk);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &CDlgGradient::OnCancel);

    ui->LabelMultiColor->installEventFilter(this);
    ui->LabelPeView->installEventFilter(this);
    ui->LabelPeView->setMouseTracking(true);

    setCurrentColor(QColor(Qt::blue));
    // Opaque blue gives 255 * 100 / 255 = 100. Moving the slider runs OnSlidervalueChanged(),
    // which reads the button's colour, so setCurrentColor() has to come first.
    ui->horizontalSlider->setValue(QColor(Qt::blue).alpha() * 100 / 255);

    // The first item added to the empty combo box becomes current and runs
    // OncurrentHistoryIndexChanged(0). m_presets must therefore be filled before the loop, and the
    // dialog opens with the first preset in place of the white-to-black stops set above.
    m_presets = fillPresets();
    for (const QVector<GradientStop> &preset : qAsConst(m_presets))
        ui->comboBoxHis->addItem(gradientIcon(preset, 200, 50, 0), QString());
    drawStopBar();
    drawPreview();
}

CDlgGradient::~CDlgGradient()
{
    delete ui;
}

// Each preset lists its offsets in ascending order and reaches from 0 to 1, as the editing methods
// expect of m_stops.
QVector<QVector<GradientStop>> CDlgGradient::fillPresets()
{
    // QColor::fromRgb() ignores the alpha byte, so these values without one still give opaque
    // colours.
    auto stop = [](QRgb rgb, double offset) { return GradientStop{QColor::fromRgb(rgb), offset, false}; };
    return {
        {stop(0x000000, 0), stop(0xFFFFFF, 0.5), stop(0x000000, 1)},
        {stop(0xFFFFFF, 0), stop(0x000000, 0.5), stop(0xFFFFFF, 1)},
        {stop(0xFFFF00, 0), stop(0x0000FF, 0.5), stop(0xFF0000, 1)},
        {stop(0x00FF00, 0), stop(0xA0A0A4, 1)},
        {stop(0x000080, 0), stop(0xFFFF00, 0.25), stop(0x00FFFF, 0.75), stop(0x00FF00, 1)},
    };
}

QIcon CDlgGradient::gradientIcon(const QVector<GradientStop> &stops, int width, int height, int kind,
                                 const QPoint &focal)
{
    QGradientStops qstops;
    for (const GradientStop &s : stops)
        qstops.append({s.offset, s.colour});
    QGradient gradient;
    // Kinds 2 and 3 are the diagonals; since y grows downwards, 2 runs from top left to bottom
    // right and 3 from bottom left to top right. Kind 4 has its centre fixed at (100, 100), so it
    // suits the 200 by 200 preview and not other sizes.
    switch (kind) {
    case 1: gradient = QLinearGradient(0, 0, 0, height); break;
    case 2: gradient = QLinearGradient(0, 0, width, height); break;
    case 3: gradient = QLinearGradient(0, height, width, 0); break;
    case 4: gradient = QRadialGradient(QPointF(100, 100), width / 2.0, QPointF(focal)); break;
    default: gradient = QLinearGradient(0, 0, width, 0); break;
    }
    // The stops are set after the switch because assigning a gradient there replaces the whole
    // object, stops included.
    gradient.setStops(qstops);
    QImage image(width, height, QImage::Format_RGB32);
    // A new image holds whatever the memory held; translucent stops show white behind them.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(0, 0, width, height);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

void CDlgGradient::showSwatch(const QColor &colour)
{
    QPixmap swatch(64, 64);
    swatch.fill(colour);
    ui->pushButtonColorPick->setIcon(QIcon(swatch));
    // The property is the dialog's record of the current colour, alpha included.
    // OnSlidervalueChanged() and pickStopAt() take it from here, so the icon and the property must
    // change together.
    ui->pushButtonColorPick->setProperty("color", colour);
}

// Recolours the selected stop if there is one. Without a selection only the swatch changes, and
// the colour waits there for the next stop to be inserted.
void CDlgGradient::setCurrentColor(const QColor &colour)
{
    showSwatch(colour);
    for (GradientStop &stop : m_stops) {
        if (stop.selected) {
            stop.colour = colour;
            break;
        }
    }
    drawStopBar();
    drawPreview();
}

void CDlgGradient::OnColorMenu()
{
    m_menu->popup(ui->pushButtonColorPick->mapToGlobal(QPoint(0, ui->pushButtonColorPick->height())));
}

void CDlgGradient::OnColor(QColor colour)
{
    setCurrentColor(colour);
    // The slider is moved after the colour is stored, because its handler rebuilds the colour from
    // the swatch and would otherwise apply the new alpha to the old colour.
    ui->horizontalSlider->setValue(colour.alpha() * 100 / 255);
}

void CDlgGradient::OnSlidervalueChanged(int value)
{
    QColor colour = ui->pushButtonColorPick->property("color").value<QColor>();
    // Percent becomes alpha with the fraction cut off: 50 gives int(127.5) = 127, and 100 gives
    // 255.
    colour.setAlpha(int(value / 100.0 * 255));
    setCurrentColor(colour);
}

void CDlgGradient::OncurrentHistoryIndexChanged(int index)
{
    if (index < 0 || index >= m_presets.size())
        return;
    // The stops are copied, so later edits leave the preset as it was. Preset stops are
    // unselected, so the selection is lost as well.
    m_stops = m_presets.at(index);
    drawStopBar();
    drawPreview();
}

void CDlgGradient::sortStops()
{
    // A stable sort keeps stops with equal offsets in their present order, so a hard colour edge
    // does not flip on a redraw.
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const GradientStop &a, const GradientStop &b) { return a.offset < b.offset; });
}

// Mirrors the offsets, so 0.25 becomes 0.75. That leaves the list in descending order, and it has
// to be sorted before anything is drawn or picked. A selected stop stays selected at its new
// place.
void CDlgGradient::OnHeadToTail()
{
    for (GradientStop &stop : m_stops)
        stop.offset = 1.0 - stop.offset;
    sortStops();
    drawStopBar();
    drawPreview();
}

void CDlgGradient::setKind(int kind)
{
    m_kind = kind;
    // Only the preview depends on the kind; the stop bar is drawn from left to right whatever the
    // kind is.
    drawPreview();
}

void CDlgGradient::OnButton1() { setKind(0); }
void CDlgGradient::OnButton2() { setKind(1); }
void CDlgGradient::OnButton3() { setKind(2); }
void CDlgGradient::OnButton4() { setKind(3); }
void CDlgGradient::OnButton5() { setKind(4); }
void CDlgGradient::OnOk() { accept(); }
// Closing a visible QDialog rejects it, so this ends with the rejected result, unlike OnOk().
void CDlgGradient::OnCancel() { close(); }

int CDlgGradient::stripWidth() const
{
    // Leaves 20 pixels free at each side, so the triangles of the stops at 0 and 1, which reach 8
    // pixels to either side, are not cut off.
    return ui->LabelMultiColor->width() - 40;
}

// Turns a label x into an offset from 0 to 1. With a label 281 wide the strip is 241: x = 20 gives
// 0, x = 261 gives 1 and x = 140 gives 120 / 241, about 0.498. Positions in the margins or outside
// the label are clamped to the ends.
double CDlgGradient::offsetAt(int x) const
{
    const int w = stripWidth();
    const int clamped = std::clamp(x, 20, ui->LabelMultiColor->width() - 20);
    return w > 0 ? double(clamped - 20) / w : 0.0;
}

bool CDlgGradient::isUnder(const GradientStop &stop, double offset) const
{
    // Eight pixels is half the base of the triangle drawn by drawStopBar(); on a strip of 241 that
    // is about 0.033 in offset. Height is not tested, so a click on the colour strip above a
    // triangle also hits it.
    const double half = 8.0 / stripWidth();
    return offset > stop.offset - half && offset < stop.offset + half;
}

// Selects the stop under x or, if none is there, inserts a selected one in the current colour. A
// position outside the outermost stops that hits neither leaves nothing selected.
void CDlgGradient::pickStopAt(int x)
{
    for (GradientStop &stop : m_stops)
        stop.selected = false;
    const double offset = offsetAt(x);
    for (GradientStop &stop : m_stops) {
        if (isUnder(stop, offset)) {
            stop.selected = true;
            // The swatch must show the stop's colour before the slider moves. The slider's handler
            // writes the swatch colour into the selected stop, so the previous colour would
            // otherwise overwrite this one.
            showSwatch(stop.colour);
            ui->horizontalSlider->setValue(stop.colour.alpha() * 100 / 255);
            return;
        }
    }
    for (int i = 0; i + 1 < m_stops.size(); ++i) {
        if (m_stops.at(i).offset < offset && offset < m_stops.at(i + 1).offset) {
            const QColor colour = ui->pushButtonColorPick->property("color").value<QColor>();
            // Inserting between the neighbours keeps the order without sorting: with stops at 0,
            // 0.5 and 1, a click at 0.2 inserts at index 1. The loop must end here because the
            // list has changed.
            m_stops.insert(i + 1, GradientStop{colour, offset, true});
            return;
        }
    }
}

void CDlgGradient::removeStopAt(int x)
{
    const double offset = offsetAt(x);
    // The loop skips the first and the last stop, so the gradient keeps both ends; with two stops
    // nothing can be removed.
    for (int i = 1; i + 1 < m_stops.size(); ++i) {
        if (isUnder(m_stops.at(i), offset)) {
            m_stops.remove(i);
            return;
        }
    }
}

void CDlgGradient::moveSelectedStop(int x)
{
    auto selected = std::find_if(m_stops.begin(), m_stops.end(), [](const GradientStop &s) { return s.selected; });
    if (selected == m_stops.end()) {
        sortStops();
        return;
    }
    selected->offset = offsetAt(x);
    // The colour is copied before sorting, since afterwards the iterator may point to a different
    // stop.
    const QColor colour = selected->colour;
    sortStops();
    // Dragging an end stop inwards leaves a new, unselected stop of its colour at the end. With
    // stops at 0 and 1, moving the first to 0.3 gives 0, 0.3 and 1, and the next move finds the
    // end filled and adds no other.
    if (m_stops.first().offset >= 0.01)
        m_stops.prepend(GradientStop{colour, 0.0, false});
    if (m_stops.last().offset <= 0.99)
        m_stops.append(GradientStop{colour, 1.0, false});
}

void CDlgGradient::stopBarEvent(QEvent *event)
{
    // The cast is valid because eventFilter() passes on only the four mouse event types.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int x = mouse->pos().x();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            pickStopAt(x);
        else if (mouse->button() == Qt::RightButton)
            removeStopAt(x);
        else
            return;
        break;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return;
        pickStopAt(x);
        drawStopBar();
        drawPreview();
        // The stop is selected and drawn first, so a colour chosen from the menu goes to it
        // through OnColor(). The menu's x is clamped to the strip, as the stop is.
        m_menu->popup(ui->LabelMultiColor->mapToGlobal(
            QPoint(std::clamp(x, 20, ui->LabelMultiColor->width() - 20), mouse->pos().y())));
        return;
    case QEvent::MouseMove:
        // A move event reports no button of its own, so the held buttons are tested. Mouse
        // releases reach the default branch and change nothing.
        if (!(mouse->buttons() & Qt::LeftButton))
            return;
        moveSelectedStop(x);
        break;
    default:
        return;
    }
    drawStopBar();
    drawPreview();
}

void CDlgGradient::previewEvent(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint delta = mouse->pos() - m_focal;
    // The grab area reaches just under 8 pixels from the focal point in each direction, matching
    // the ring that drawPreview() draws.
    const bool nearFocal = qAbs(delta.x()) < 8 && qAbs(delta.y()) < 8;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (nearFocal)
            m_focalDrag = true;
        break;
    case QEvent::MouseMove:
        setCursor(nearFocal ? Qt::ClosedHandCursor : Qt::ArrowCursor);
        // m_focalDrag keeps the drag alive when one fast move takes the pointer more than 8 pixels
        // from the focal point; nearFocal alone would drop it. It is set on a press near the point
        // and cleared on release.
        if ((mouse->buttons() & Qt::LeftButton) && m_focalDrag)
            m_focal = mouse->pos();
        break;
    case QEvent::MouseButtonRelease:
        m_focalDrag = false;
        setCursor(Qt::ArrowCursor);
        return;
    default:
        return;
    }
    drawStopBar();
    drawPreview();
}

bool CDlgGradient::eventFilter(QObject *object, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (mouse && object == ui->LabelMultiColor)
        stopBarEvent(event);
    else if (mouse && object == ui->LabelPeView)
        previewEvent(event);
    // The event goes on to the base class even after it was used here, so the labels still get
    // their own handling.
    return QDialog::eventFilter(object, event);
}

void CDlgGradient::drawStopBar()
{
    const int width = ui->LabelMultiColor->width();
    const int w = stripWidth();
    QImage image(width, 70, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (w > 0)
        painter.drawPixmap(20, 0, gradientIcon(m_stops, w, 40, 0).pixmap(w, 40));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    for (const GradientStop &stop : qAsConst(m_stops)) {
        // The inverse of offsetAt(): on a strip of 241 an offset of 0.5 gives int(140.5) = 140.
        // The tip touches the lower edge of the strip at y = 40.
        const int x = int(w * stop.offset + 20);
        const QPointF triangle[3] = {QPointF(x, 40), QPointF(x - 8, 58), QPointF(x + 8, 58)};
        painter.setBrush(stop.selected ? Qt::black : Qt::white);
        painter.drawPolygon(triangle, 3);
    }
    painter.end();
    ui->LabelMultiColor->setPixmap(QPixmap::fromImage(image));
}

void CDlgGradient::drawPreview()
{
    const QSize size = ui->LabelPeView->size();
    QPixmap pixmap = gradientIcon(m_stops, size.width(), size.height(), m_kind, m_focal).pixmap(size);
    // The ring marks the focal point, which only the radial kind uses; it is drawn on the preview
    // pixmap and does not enter the gradient.
    if (m_kind == 4) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0, 0, 255));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(m_focal), 8, 8);
    }
    ui->LabelPeView->setPixmap(pixmap);
}

// Writes the gradient as an SVG element with one "stop" child per stop, in list order. SVG expects
// ascending offsets, which the sorting after each move or reversal provides.
QString CDlgGradient::applyGradient() const
{
    CSVGXmlNode node;
    if (m_kind == 4) {
        node.setName(QStringLiteral("radialGradient"));
        node.setAttribute(QStringLiteral("cx"), QStringLiteral("0.5"));
        node.setAttribute(QStringLiteral("cy"), QStringLiteral("0.5"));
        node.setAttribute(QStringLiteral("r"), QStringLiteral("0.5"));
        // The focal point is a pixel position in the 200 by 200 preview, and SVG takes it as a
        // fraction of the painted shape's box: x = 50 becomes 0.25.
        node.setAttribute(QStringLiteral("fx"), CSVGContext::numberToText(m_focal.x() / 200.0));
        node.setAttribute(QStringLiteral("fy"), CSVGContext::numberToText(m_focal.y() / 200.0));
    } else {
        // The rows follow the linear kinds 0 to 3 and match the directions in gradientIcon(): row
        // 3 starts at bottom left (0, 1) and ends at top right (1, 0). Kind 4 must stay in the
        // branch above, as it has no row here.
        static const char *const vectors[4][4] = {
            {"0", "0", "1", "0"}, {"0", "0", "0", "1"}, {"0", "0", "1", "1"}, {"0", "1", "1", "0"}};
        static const char *const names[4] = {"x1", "y1", "x2", "y2"};
        node.setName(QStringLiteral("linearGradient"));
        for (int i = 0; i < 4; ++i)
            node.setAttribute(QString::fromLatin1(names[i]), QString::fromLatin1(vectors[m_kind][i]));
    }
    for (const GradientStop &stop : m_stops) {
        CSVGXmlNode child(QStringLiteral("stop"));
        child.setAttribute(QStringLiteral("stop-color"), CSVGContext::colorToHex(stop.colour));
        // Alpha is written separately as a fraction, so 255 becomes 1 and 0 becomes fully
        // transparent.
        child.setAttribute(QStringLiteral("stop-opacity"), CSVGContext::numberToText(stop.colour.alpha() / 255.0));
        child.setAttribute(QStringLiteral("offset"), CSVGContext::numberToText(stop.offset));
        node.children.append(child);
    }
    return node.write();
}
