/*
 * Lets the user pick one of twelve pattern tiles and two colours, shows the result enlarged, and
 * writes it as an SVG pattern element. One number from 0 to 11 ties the parts together: it selects
 * the button, the tile in the picture and the entry in the line table. Button and menu slots store
 * the choice in m_kind, m_fore or m_back and then redraw the preview from those members. The
 * preview recolours the picture while applyPattern builds its strokes from the table, so the two
 * sources must be kept in step.
 */
#include "dialogs/CDlgPattern.h"

#include "app/CMenuColor.h"
#include "dialogs/DialogResources.h"
#include "dialogs/FormWidget.h"
#include "svg/CSVGXmlNode.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

struct PatternLine
{
    // End points of one stroke inside the cell, in the user units of the drawing; 0, 0 is the
    // cell's top left corner.
    int x1, y1, x2, y2;
};

struct PatternKind
{
    // Side of the square that repeats, so a smaller cell gives a denser pattern.
    int cell;
    QVector<PatternLine> lines;
};

const QVector<PatternKind> &patternKinds()
{
    // Entry i must describe the same pattern as tile i of the picture. A stroke from 0, 0 to 1, 0
    // is one unit long and, at stroke width 1, shows as a dot; a second one at 5, 5 in a cell of
    // 10 staggers the dots. The static is built on the first call and lives on, so the returned
    // reference stays valid.
    static const QVector<PatternKind> kinds = {
        {10, {{0, 0, 1, 0}}},
        {10, {{0, 0, 1, 0}, {5, 5, 6, 5}}},
        {5, {{0, 0, 1, 0}}},
        {6, {{0, 0, 1, 0}, {3, 3, 4, 3}}},
        {2, {{0, 0, 1, 0}}},
        {3, {{0, 0, 1, 0}, {2, 2, 3, 2}}},
        {10, {{0, 0, 10, 0}}},
        {10, {{0, 0, 0, 10}}},
        {10, {{0, 0, 0, 10}, {0, 0, 10, 0}}},
        {10, {{0, 0, 10, 10}}},
        {10, {{0, 10, 10, 0}}},
        {5, {{0, 0, 5, 5}}},
    };
    return kinds;
}

QIcon swatch(const QColor &colour)
{
    // A new pixmap has undefined content, so it is filled whole. Its size equals the icon size of
    // the colour buttons, which avoids scaling.
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A fully transparent choice ("transparent" of the colour menu) stays transparent;
// any other colour is written opaque, as the style commands do.
QString opacityText(const QColor &colour)
{
    // Partial alpha is not carried over: alpha 128 still gives 1.
    return colour.alpha() == 0 ? QStringLiteral("0") : QStringLiteral("1");
}

// The colour a recoloured tile pixel takes: opaque, or clear for a transparent choice.
QRgb tileColour(const QColor &colour)
{
    // Uses the same alpha test as opacityText, so the preview and the written fragment agree on
    // what is clear.
    return colour.alpha() == 0 ? qRgba(0, 0, 0, 0) : qRgb(colour.red(), colour.green(), colour.blue());
}

} // namespace

struct CDlgPattern::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(UIPattern)
public:
    QGroupBox *groupBox, *groupBox_2, *groupBox_3;
    QPushButton *pushButtonPreview;
    // Indexed by kind: patterns[0] is pushButton1 and selects kind 0.
    QPushButton *patterns[12];
    QLabel *label, *label_2;
    QPushButton *pushButtonForeColor, *pushButtonBackColor, *pushButtonOK, *pushButtonCancel;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UIPattern"));
        dialog->resize(571, 354);
        groupBox = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox"), 10, 20, 241, 241);
        pushButtonPreview = formWidget<QPushButton>(groupBox, QStringLiteral("pushButtonPreview"), 20, 30, 200, 200);
        groupBox_2 = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox_2"), 270, 20, 271, 201);
        static const char *const names[12] = {"pushButton1", "pushButton2",  "pushButton3",  "pushButton4",
                                              "pushButton5", "pushButton6",  "pushButton7",  "pushButton8",
                                              "pushButton9", "pushButton10", "pushButton11", "pushButton12"};
        // Four buttons to a row, 70 apart across and 60 down: i = 5 lands in column 1, row 1, at x
        // 80, y 90.
        for (int i = 0; i < 12; ++i)
            patterns[i] = formWidget<QPushButton>(groupBox_2, QString::fromLatin1(names[i]), 10 + 70 * (i % 4),
                                            30 + 60 * (i / 4), 40, 40);
        groupBox_3 = formWidget<QGroupBox>(dialog, QStringLiteral("groupBox_3"), 10, 270, 241, 71);
        label = formWidget<QLabel>(groupBox_3, QStringLiteral("label"), 10, 30, 51, 16);
        pushButtonForeColor = formWidget<QPushButton>(groupBox_3, QStringLiteral("pushButtonForeColor"), 70, 20, 40, 40);
        label_2 = formWidget<QLabel>(groupBox_3, QStringLiteral("label_2"), 120, 30, 51, 16);
        pushButtonBackColor = formWidget<QPushButton>(groupBox_3, QStringLiteral("pushButtonBackColor"), 180, 20, 40, 40);
        pushButtonOK = formWidget<QPushButton>(dialog, QStringLiteral("pushButtonOK"), 320, 300, 93, 28);
        pushButtonCancel = formWidget<QPushButton>(dialog, QStringLiteral("pushButtonCancel"), 450, 300, 93, 28);
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        auto tr = [](const char *text) { return QCoreApplication::translate("UIPattern", text); };
        dialog->setWindowTitle(tr("网纹填充"));
        groupBox->setTitle(tr("预览区"));
        groupBox_2->setTitle(tr("填充图案选择"));
        groupBox_3->setTitle(tr("网纹颜色"));
        label->setText(tr("前景色:"));
        label_2->setText(tr("背景色:"));
        pushButtonOK->setText(tr("确定"));
        pushButtonCancel->setText(tr("取消"));
    }
};

CDlgPattern::CDlgPattern(QWidget *parent) : QDialog(parent), ui(new Form)
{
    // Must come before the tile picture is loaded below, or its path would not resolve.
    ensureDialogResources();
    // The pointers in Form are unset until this call, so all later use of ui depends on it.
    ui->setupUi(this);
    m_kind = 0;
    m_fore = QColor(Qt::black);
    m_back = QColor(Qt::white);

    m_foreMenu = new CMenuColor(0, this);
    m_backMenu = new CMenuColor(0, this);
    connect(m_foreMenu, &CMenuColor::colorSelected, this, &CDlgPattern::OnMenuForeColor);
    connect(m_backMenu, &CMenuColor::colorSelected, this, &CDlgPattern::OnMenuBackColor);

    // Kept in the order of ui->patterns, so that button i reaches the slot calling setKind(i).
    void (CDlgPattern::*const buttonSlots[12])() = {&CDlgPattern::Button1, &CDlgPattern::Button2,  &CDlgPattern::Button3,
                                              &CDlgPattern::Button4, &CDlgPattern::Button5,  &CDlgPattern::Button6,
                                              &CDlgPattern::Button7, &CDlgPattern::Button8,  &CDlgPattern::Button9,
                                              &CDlgPattern::Button10, &CDlgPattern::Button11, &CDlgPattern::Button12};
    for (int i = 0; i < 12; ++i)
        connect(ui->patterns[i], &QPushButton::clicked, this, buttonSlots[i]);
    connect(ui->pushButtonForeColor, &QPushButton::clicked, this, &CDlgPattern::OnForeColor);
    connect(ui->pushButtonBackColor, &QPushButton::clicked, this, &CDlgPattern::OnBackColor);
    connect(ui->pushButtonOK, &QPushButton::clicked, this, &CDlgPattern::OnOK);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &CDlgPattern::OnCancel);

    // The tiles are stacked from top to bottom, 32 pixels each: kind 5 is cut from rows 160 to
    // 191.
    const QPixmap tiles(QStringLiteral(":/images/pattern.png"));
    for (int i = 0; i < 12; ++i) {
        ui->patterns[i]->setIcon(QIcon(tiles.copy(0, 32 * i, 32, 32)));
        ui->patterns[i]->setIconSize(QSize(32, 32));
    }
    ui->pushButtonForeColor->setIconSize(QSize(32, 32));
    ui->pushButtonForeColor->setIcon(swatch(m_fore));
    ui->pushButtonBackColor->setIconSize(QSize(32, 32));
    ui->pushButtonBackColor->setIcon(swatch(m_back));
    drawPreview();
}

CDlgPattern::~CDlgPattern()
{
    // Form has no destructor of its own, so this frees the struct of pointers and not the widgets
    // they point to.
    delete ui;
}

void CDlgPattern::setKind(int kind)
{
    // Stored first, because drawPreview reads m_kind instead of taking an argument.
    m_kind = kind;
    drawPreview();
}

void CDlgPattern::Button1() { setKind(0); }
void CDlgPattern::Button2() { setKind(1); }
void CDlgPattern::Button3() { setKind(2); }
void CDlgPattern::Button4() { setKind(3); }
void CDlgPattern::Button5() { setKind(4); }
void CDlgPattern::Button6() { setKind(5); }
void CDlgPattern::Button7() { setKind(6); }
void CDlgPattern::Button8() { setKind(7); }
void CDlgPattern::Button9() { setKind(8); }
void CDlgPattern::Button10() { setKind(9); }
void CDlgPattern::Button11() { setKind(10); }
void CDlgPattern::Button12() { setKind(11); }
void CDlgPattern::OnOK() { accept(); }
// Closing a visible QDialog rejects it, so the caller sees the same result as from the window's
// close button.
void CDlgPattern::OnCancel() { close(); }

void CDlgPattern::OnForeColor()
{
    // Opens the menu at the button's lower left corner. The choice arrives separately, through
    // colorSelected.
    m_foreMenu->popup(ui->pushButtonForeColor->mapToGlobal(QPoint(0, ui->pushButtonForeColor->height())));
}

void CDlgPattern::OnBackColor()
{
    m_backMenu->popup(ui->pushButtonBackColor->mapToGlobal(QPoint(0, ui->pushButtonBackColor->height())));
}

void CDlgPattern::OnMenuForeColor(QColor colour)
{
    ui->pushButtonForeColor->setIconSize(QSize(32, 32));
    ui->pushButtonForeColor->setIcon(swatch(colour));
    m_fore = colour;
    drawPreview();
}

void CDlgPattern::OnMenuBackColor(QColor colour)
{
    ui->pushButtonBackColor->setIconSize(QSize(32, 32));
    ui->pushButtonBackColor->setIcon(swatch(colour));
    m_back = colour;
    drawPreview();
}

QImage CDlgPattern::previewImage(int kind, const QColor &fore, const QColor &back)
{
    // Being static, this can run before a dialog has been constructed, so it registers the
    // pictures itself.
    ensureDialogResources();
    // The conversion to a 32-bit format matters for setPixel, which would expect a colour table
    // index on a palette image.
    QImage tile = QImage(QStringLiteral(":/images/pattern.png"))
                      .convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                      .copy(0, 32 * kind, 32, 32);
    const QRgb foreRgb = tileColour(fore);
    const QRgb backRgb = tileColour(back);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            // Each pixel is read once, before it is changed, so swapped colours work: with a white
            // fore and a black back, a black pixel turns white and is not turned back. Pixels that
            // are neither opaque black nor opaque white keep their colour.
            const QRgb pixel = tile.pixel(x, y);
            if (pixel == qRgba(0, 0, 0, 255))
                tile.setPixel(x, y, foreRgb);
            else if (pixel == qRgba(255, 255, 255, 255))
                tile.setPixel(x, y, backRgb);
        }
    }
    QImage preview(200, 200, QImage::Format_ARGB32);
    // A new image has undefined content, and clear tile pixels let it show through, so it has to
    // start transparent.
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    // Enlarges 6.25 times. No smoothing hint is set, so the pixels keep hard edges.
    painter.drawImage(QRect(0, 0, 200, 200), tile, QRect(0, 0, 32, 32));
    painter.end();
    return preview;
}

void CDlgPattern::drawPreview()
{
    ui->pushButtonPreview->setIcon(QIcon(QPixmap::fromImage(previewImage(m_kind, m_fore, m_back))));
    ui->pushButtonPreview->setIconSize(QSize(200, 200));
}

QString CDlgPattern::applyPattern() const
{
    // The bound keeps at() within the twelve entries of the table.
    const PatternKind &kind = patternKinds().at(qBound(0, m_kind, 11));
    const QString cell = QString::number(kind.cell);
    CSVGXmlNode node(QStringLiteral("pattern"));
    // With userSpaceOnUse the cell is measured in user units and not as a fraction of the filled
    // shape's box, so its size does not depend on the shape.
    node.setAttribute(QStringLiteral("patternUnits"), QStringLiteral("userSpaceOnUse"));
    node.setAttribute(QStringLiteral("patternContentUnits"), QStringLiteral("userSpaceOnUse"));
    node.setAttribute(QStringLiteral("height"), cell);
    node.setAttribute(QStringLiteral("width"), cell);

    // The background goes in first, because SVG paints children in document order and the strokes
    // must lie on top.
    CSVGXmlNode rect(QStringLiteral("rect"));
    rect.setAttribute(QStringLiteral("x"), QStringLiteral("0"));
    rect.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
    rect.setAttribute(QStringLiteral("height"), cell);
    rect.setAttribute(QStringLiteral("width"), cell);
    rect.setAttribute(QStringLiteral("fill"), CSVGContext::colorToHex(m_back));
    rect.setAttribute(QStringLiteral("fill-opacity"), opacityText(m_back));
    node.children.append(rect);

    const QString stroke = CSVGContext::colorToHex(m_fore);
    // Kind 3, for example, has a cell of 6 and adds two lines after the 6 x 6 rect: 0, 0 to 1, 0
    // and 3, 3 to 4, 3. A clear foreground still writes its lines, with stroke-opacity 0.
    for (const PatternLine &line : kind.lines) {
        CSVGXmlNode child(QStringLiteral("line"));
        child.setAttribute(QStringLiteral("x1"), QString::number(line.x1));
        child.setAttribute(QStringLiteral("x2"), QString::number(line.x2));
        child.setAttribute(QStringLiteral("y1"), QString::number(line.y1));
        child.setAttribute(QStringLiteral("y2"), QString::number(line.y2));
        child.setAttribute(QStringLiteral("stroke"), stroke);
        child.setAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"));
        child.setAttribute(QStringLiteral("stroke-opacity"), opacityText(m_fore));
        node.children.append(child);
    }
    return node.write();
}
