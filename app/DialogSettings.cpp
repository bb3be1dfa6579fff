/*
 * Shows the application's settings in a tabbed dialog and writes them back when the user accepts.
 * Inputs get an object name while the pages are built, and loading, previewing and saving find the
 * widgets by that name, so it must match in all of those places. Values live in two stores: the
 * general page works mainly on the JSON user settings held by CSVGContext, the other pages on
 * QSettings keys. The constructor builds, loads and then connects the handlers, so loading does
 * not set them off. Closing by OK, Cancel or a reset stores the window geometry.
 */
#include "app/DialogSettings.h"

#include "svg/context/CSVGContext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGraphicsView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes an integer box, names it and adds it as a form row. The range is set here, before load
// fills in the value, and QSpinBox pulls a value outside it to the nearest bound. The box is
// returned so that a caller can adjust it further, as the two speed boxes do with their step.
QSpinBox *spin(QWidget *page, QFormLayout *form, const QString &label, const char *name, int low, int high)
{
    auto *box = new QSpinBox(page);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    form->addRow(label, box);
    return box;
}

QDoubleSpinBox *dspin(QWidget *page, QFormLayout *form, const QString &label, const char *name, double low, double high,
                      int decimals = 2, double step = 1.0)
{
    auto *box = new QDoubleSpinBox(page);
    box->setObjectName(QLatin1String(name));
    // The decimals come before the range because QDoubleSpinBox rounds its bounds to them. With
    // the default of two, a lower bound of 0.001 would become 0.00, and the area and Bezier boxes,
    // which ask for four, would accept zero.
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    form->addRow(label, box);
    return box;
}

QCheckBox *check(QWidget *page, QFormLayout *form, const QString &label, const char *name)
{
    auto *box = new QCheckBox(label, page);
    box->setObjectName(QLatin1String(name));
    form->addRow(box);
    return box;
}

QLineEdit *edit(QWidget *page, QFormLayout *form, const QString &label, const char *name)
{
    auto *line = new QLineEdit(page);
    line->setObjectName(QLatin1String(name));
    form->addRow(label, line);
    return line;
}

// Each item carries a visible text and a data value. Saving reads the data, so the texts can be
// translated without changing what is stored.
QComboBox *combo(QWidget *page, QFormLayout *form, const QString &label, const char *name,
                 const QList<QPair<QString, QVariant>> &items, int initial)
{
    auto *box = new QComboBox(page);
    box->setObjectName(QLatin1String(name));
    for (const auto &item : items)
        box->addItem(item.first, item.second);
    // Set after the items are in, since adding the first item to an empty combo makes that item
    // current. Callers without items pass -1, which leaves nothing selected.
    box->setCurrentIndex(initial);
    form->addRow(label, box);
    return box;
}

// Adds an empty page and returns its form layout. The page itself comes back through widget,
// because the helpers above need it as the parent of their inputs. The order of the calls fixes
// the tab indexes.
QFormLayout *page(QTabWidget *tabs, const char *name, const QString &title, QWidget **widget)
{
    *widget = new QWidget(tabs);
    (*widget)->setObjectName(QLatin1String(name));
    tabs->addTab(*widget, title);
    return new QFormLayout(*widget);
}

// The first item whose data matches; the initial item stays otherwise.
void selectData(QComboBox *box, const QVariant &stored, bool asText)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        // Numbers are compared as integers, so a stored text "9600" still matches the item data
        // 9600. Words need the text comparison: "none" and "odd" both convert to 0 as integers, so
        // the first parity item would match every time.
        if (asText ? data.toString() == stored.toString() : data.toInt() == stored.toInt()) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

// The order of the steps matters. Widgets must exist before the first field lookup, load runs
// before its widgets' signals are connected, and the preview and unit texts are then refreshed by
// hand because no handler ran while loading. The pusher is kept for do_saveAndClose and may be
// empty.
DialogSettings::DialogSettings(int recordId, Pusher pusher, std::function<void(const QString &)> setLanguage,
                               QWidget *parent)
    : QDialog(parent), m_pusher(std::move(pusher))
{
    setObjectName(QStringLiteral("DialogSettings"));
    resize(534, 570);
    setWindowTitle(tr("Settings"));
    buildPages();
    field<QPushButton>("buttonClean")->hide();
    // Only the pen-up line is dotted. do_updatePens changes colour and width but not the style, so
    // setting it once is enough.
    m_upPen.setStyle(Qt::DotLine);
    do_updatePens();

    auto *language = field<QComboBox>("selectLanguage");
    const char *const languages[][2] = {{"阿拉伯语", "ar"}, {"俄语", "ru"}, {"韩语", "ko"},
                                        {"日语", "ja"},     {"中文", "zh_cn"}, {"英文", "en"}};
    // Filled before the signal is connected: the first item added becomes current, and a connected
    // handler would ask for the language "ar" as soon as the dialog was created.
    for (const auto &entry : languages)
        language->addItem(QString::fromUtf8(entry[0]), QLatin1String(entry[1]));
    // A choice is passed on at once, not on OK, so Cancel does not take it back. setLanguage is
    // captured by value because the handler runs after the constructor's parameter is gone; an
    // empty function is skipped.
    connect(language, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [language, setLanguage](int index) {
        if (index != -1 && setLanguage)
            setLanguage(language->itemData(index).toString());
    });

    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    if (settings->contains(QStringLiteral("dialogsettings/geometry")))
        restoreGeometry(settings->value(QStringLiteral("dialogsettings/geometry")).toByteArray());
    field<QSpinBox>("spinBoxUserId")->setValue(recordId);
    load();

    auto *buttons = field<QDialogButtonBox>("buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogSettings::do_saveAndClose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(field<QPushButton>("pushButton_serialRefresh"), &QPushButton::clicked, this,
            &DialogSettings::do_refreshSerialList);
    // activated fires on a user's choice only, so refreshing the list in code leaves the text
    // field with the stored port.
    connect(field<QComboBox>("comboBox_serialPort"), QOverload<int>::of(&QComboBox::activated), this,
            &DialogSettings::do_writeLineEditSerialPort);
    // Any change to a pen's size or colour redraws both previews. Connected after load, so that
    // filling these eight boxes does not redraw once for each.
    for (const char *name : {"spinBox_downPen_size", "spinBox_downPen_red", "spinBox_downPen_green",
                             "spinBox_downPen_blue", "spinBox_upPen_size", "spinBox_upPen_red", "spinBox_upPen_green",
                             "spinBox_upPen_blue"})
        connect(field<QSpinBox>(name), QOverload<int>::of(&QSpinBox::valueChanged), this,
                &DialogSettings::do_drawDemoView);
    connect(field<QComboBox>("comboBox_deviceWidthType"), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DialogSettings::handle_unitsChanged);
    connect(field<QPushButton>("pushButton_settingsClear"), &QPushButton::clicked, this,
            &DialogSettings::do_settingsClear);
    connect(field<QPushButton>("pushButton_settingsPrint"), &QPushButton::clicked, this,
            &DialogSettings::do_settingsPrint);
    field<QGraphicsView>("graphicsView_penDownDemo")->setScene(&m_downScene);
    field<QGraphicsView>("graphicsView_penUpDemo")->setScene(&m_upScene);
    handle_unitsChanged();
    do_drawDemoView();

    for (const char *name : {"comboBox_serialPort", "pushButton_serialRefresh", "lineEdit_serialPort"})
        field<QWidget>(name)->hide();
    // Counting down keeps the lower indexes valid, as each removal shifts the pages behind it.
    // removeTab does not delete a page, so its widgets can still be found by name when saving.
    for (int i = 6; i >= 0; --i)
        m_tabs->removeTab(i);
    // Hidden rather than left out: the pen number, force, speed, start code and sync fields were
    // filled by load and are written back on OK, so their stored values survive. Dropping one of
    // these widgets would break the lookups there.
    for (const char *name : {"checkBox_center", "spinBox_pen_num", "spinBox_pressure", "spinBox_speed",
                             "lineEdit_startcode", "checkBox_sync"})
        field<QWidget>(name)->hide();
}

// Creates the widgets with names, ranges and captions but no stored values; load fills those in.
// The dialog owns them all through Qt's parent chain.
void DialogSettings::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);

    QWidget *w = nullptr;
    QFormLayout *f = page(m_tabs, "tab_general", tr("General"), &w);
    spin(w, f, tr("User ID"), "spinBoxUserId", 1, 9999);
    spin(w, f, tr("Nesting Max Job"), "spinBoxMaxJob", 1, 20);
    edit(w, f, tr("Nesting Server"), "editNestingServer");
    dspin(w, f, tr("Nesting Min Area"), "spinBoxMinArea", 0.001, 0.5, 4, 0.05);
    spin(w, f, tr("AutoSave Interval"), "spinBoxAutoSave", 1, 9999);
    dspin(w, f, tr("Bezier Flattening Threshold"), "dpBezierFlatteningThreshold", 0.001, 0.5, 4, 0.05);
    spin(w, f, tr("Line Width:"), "spinBoxLineWidth", 1, 20);
    spin(w, f, tr("Text Width:"), "spinBoxTextWidth", 1, 50);
    dspin(w, f, tr("Zoom Limit"), "spinBoxZoom", 1.0, 99.99);
    dspin(w, f, tr("Plot End"), "spinBoxEnd", 0.0, 99.99);
    dspin(w, f, tr("Plot Overlap"), "spinBoxOverlap", -99.99, 99.99);
    spin(w, f, tr("Left ToolBar Width"), "spinBoxToolWidth", 1, 9999);
    spin(w, f, tr("Cut Interval"), "spinBoxCutInterval", 1, 9999);
    spin(w, f, tr("Cut-off Length"), "spinBoxCutOff", 1, 9999);
    spin(w, f, tr("Separation"), "spinBoxSeparation", 1, 9999);
    edit(w, f, tr("ExtraPlotter"), "editPlotter");
    auto *clean = new QPushButton(tr("Clean Nesting Jobs"), w);
    clean->setObjectName(QStringLiteral("buttonClean"));
    f->addRow(clean);
    combo(w, f, tr("Language"), "selectLanguage", {}, -1);

    f = page(m_tabs, "tab_hpgl", tr("HPGL"), &w);
    dspin(w, f, tr("Resolution X(dpi):"), "doubleSpinBox_x", 100.0, 9999.0);
    dspin(w, f, tr("Resolution Y(dpi):"), "doubleSpinBox_y", 100.0, 9999.0);
    spin(w, f, tr("Pen No.:"), "spinBox_pen_num", 0, 99);
    spin(w, f, tr("Force:"), "spinBox_pressure", 0, 99);
    spin(w, f, tr("Speed(cm/s or mm/s:)"), "spinBox_speed", 0, 99);
    spin(w, f, tr("Rotation(dgree, clockwise)"), "spinBox_rotation", 0, 360);
    check(w, f, tr("Mirror X"), "cbMirrorX");
    check(w, f, tr("Mirror Y"), "cbMirrorY");
    check(w, f, tr("Center"), "checkBox_center");
    dspin(w, f, tr("Over Cut Distance(mm):"), "doubleSpinBox_outer", -10.0, 10.0);
    dspin(w, f, tr("Tool(Knife) Offset Correction(mm):"), "doubleSpinBox_correction", -10.0, 10.0);
    check(w, f, tr("Precut"), "checkBox_precut");
    dspin(w, f, tr("Curve Flattening:"), "doubleSpinBox_flattening", 0.0, 99.99);
    check(w, f, tr("Auto Align"), "checkBox_align");

    f = page(m_tabs, "tab_serial", tr("Serial"), &w);
    combo(w, f, tr("Port: "), "comboBox_serialPort", {}, -1);
    edit(w, f, QString(), "lineEdit_serialPort");
    // Index 2 preselects 9600, which is also load's fallback. A stored rate that is not in the
    // list, such as 1200, leaves this item selected, and OK then saves 9600.
    combo(w, f, tr("Baud Rate: "), "comboBox_baud",
          {{"2400", 2400}, {"4800", 4800}, {"9600", 9600}, {"19200", 19200}, {"38400", 38400}, {"57600", 57600},
           {"115200", 115200}},
          2);
    combo(w, f, tr("Parity: "), "comboBox_parity",
          {{tr("None"), "none"}, {tr("Odd"), "odd"}, {tr("Even"), "even"}, {tr("Mark"), "mark"}, {tr("Space"), "space"}}, 0);
    combo(w, f, tr("Bytesize: "), "comboBox_bytesize", {{"8", 8}, {"7", 7}, {"6", 6}, {"5", 5}}, 0);
    // What is saved is the data, not the caption: 1.5 is stored as 3, the value of Qt's
    // QSerialPort::OneAndHalfStop.
    combo(w, f, tr("Stopbits: "), "comboBox_stopbits", {{"1", 1}, {"1.5", 3}, {"2", 2}}, 0);
    edit(w, f, tr("start code"), "lineEdit_startcode");
    edit(w, f, tr("end code"), "lineEdit_endcode");
    // The range reaches down to -1 because load uses -1 when no buffer size is stored; a lower
    // bound of 0 would turn that into 0.
    spin(w, f, tr("Buffer Size:"), "spinBox_buffer", -1, 9999999);
    spin(w, f, tr("Delay:"), "spinBox_delay", 0, 1000);
    check(w, f, tr("Sync"), "checkBox_sync");
    auto *refresh = new QPushButton(tr("Refresh List"), w);
    refresh->setObjectName(QStringLiteral("pushButton_serialRefresh"));
    f->addRow(refresh);
    // Qt makes radio buttons with the same parent exclusive, so at most one of these three is on
    // without a button group.
    for (const auto &radio : {std::make_pair(tr("&XON/XOFF"), "radioButton_XonXoff"),
                              std::make_pair(tr("RTS/CTS"), "radioButton_RtsCts"),
                              std::make_pair(tr("&None"), "radioButton_flowControlNone")}) {
        auto *button = new QRadioButton(radio.first, w);
        button->setObjectName(QLatin1String(radio.second));
        f->addRow(button);
    }

    f = page(m_tabs, "tab_view", tr("View"), &w);
    spin(w, f, tr("Size:"), "spinBox_downPen_size", 1, 20);
    spin(w, f, tr("R"), "spinBox_downPen_red", 0, 255);
    spin(w, f, tr("G"), "spinBox_downPen_green", 0, 255);
    spin(w, f, tr("B"), "spinBox_downPen_blue", 0, 255);
    // The pen-up boxes are added inside the loop, ahead of the second view, so that each preview
    // comes right after the four boxes that shape it.
    for (const char *name : {"graphicsView_penDownDemo", "graphicsView_penUpDemo"}) {
        if (QLatin1String(name) == QLatin1String("graphicsView_penUpDemo")) {
            spin(w, f, tr("Size:"), "spinBox_upPen_size", 1, 20);
            spin(w, f, tr("R"), "spinBox_upPen_red", 0, 255);
            spin(w, f, tr("G"), "spinBox_upPen_green", 0, 255);
            spin(w, f, tr("B"), "spinBox_upPen_blue", 0, 255);
        }
        auto *view = new QGraphicsView(w);
        view->setObjectName(QLatin1String(name));
        view->setMinimumSize(100, 25);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setInteractive(false);
        f->addRow(view);
    }
    combo(w, f, tr("Application's Units"), "comboBox_deviceWidthType", {{tr("inch"), 0}, {tr("cm"), 1}}, 0);
    check(w, f, tr("Draw Alignment Grid"), "checkBox_viewGridEnabled");
    spin(w, f, tr("Alignment Grid Size"), "spinBox_viewGridSize", 1, 99);

    f = page(m_tabs, "tab_items", tr("Items"), &w);
    check(w, f, tr("Create Cutout Boxes"), "checkBox_enableCutoutBoxes");
    dspin(w, f, tr("Padding:"), "doubleSpinBox_cutoutBoxesPadding", 0.0, 99.99);
    edit(w, f, tr("Path to hpgl_output.py"), "lineEdit_importSvgPath");
    edit(w, f, tr("Path to dxf_input.py"), "lineEdit_importDxfPath");

    f = page(m_tabs, "tab_cutter", tr("Cutter"), &w);
    check(w, f, tr("Enable incremental serial output"), "checkBox_deviceIncrementalOutput");
    spin(w, f, tr("Cut Speed (mm/s)"), "spinBox_deviceCutSpeed", 10, 1000)->setSingleStep(10);
    spin(w, f, tr("Travel Speed (mm/s)"), "spinBox_deviceTravelSpeed", 10, 1000)->setSingleStep(10);
    spin(w, f, tr("Device Width"), "spinBox_deviceWidth", 1, 1000);

    f = page(m_tabs, "tab_misc", tr("Misc"), &w);
    for (const auto &button : {std::make_pair(tr("Reset All Settings"), "pushButton_settingsClear"),
                               std::make_pair(tr("Print All Settings"), "pushButton_settingsPrint")}) {
        auto *push = new QPushButton(button.first, w);
        push->setObjectName(QLatin1String(button.second));
        f->addRow(push);
    }
    check(w, f, tr("Enable Finished-Plotting Hook"), "checkBox_hookFinishedEnabled");
    edit(w, f, tr("Script path"), "lineEdit_hookFinishedPath");

    // These labels sit in no layout and are hidden here. They must still exist, because
    // handle_unitsChanged looks each one up by name to set its text.
    for (const char *name : {"label_viewGridUnits", "label_cutoutBoxPadding", "label_deviceWidth"}) {
        auto *label = new QLabel(QStringLiteral("N/A"), this);
        label->setObjectName(QLatin1String(name));
        label->setToolTip(tr("Units set by \"View->Units\""));
        label->hide();
    }
}

// Fills the widgets from both stores: the general page's settings from CSVGContext, the rest from
// QSettings with a fallback for a missing key. Numbers pass through the ranges of their boxes, so
// OK saves the limited value and not the one that was stored.
void DialogSettings::load()
{
    const CSVGContext &store = CSVGContext::instance();
    auto number = [&store](const char *key) { return store.value(QLatin1String(key)).toDouble(); };
    auto whole = [&store](const char *key) { return store.value(QLatin1String(key)).toInt(); };
    field<QDoubleSpinBox>("dpBezierFlatteningThreshold")->setValue(number("BezierFlatteningThreshold"));
    field<QDoubleSpinBox>("spinBoxZoom")->setValue(number("ZoomLimit"));
    field<QDoubleSpinBox>("spinBoxEnd")->setValue(number("PlotEnd"));
    field<QDoubleSpinBox>("spinBoxOverlap")->setValue(number("PlotOverlap"));
    field<QSpinBox>("spinBoxMaxJob")->setValue(whole("NestingMaxJob"));
    field<QLineEdit>("editNestingServer")->setText(store.value(QStringLiteral("NestingServer")).toString());
    field<QDoubleSpinBox>("spinBoxMinArea")->setValue(number("NestingMinArea"));
    field<QSpinBox>("spinBoxAutoSave")->setValue(whole("AutoSaveInterval"));
    field<QSpinBox>("spinBoxLineWidth")->setValue(whole("LineWidth"));
    field<QSpinBox>("spinBoxTextWidth")->setValue(whole("TextWidth"));
    field<QSpinBox>("spinBoxToolWidth")->setValue(whole("LeftToolBarWidth"));
    field<QSpinBox>("spinBoxCutOff")->setValue(whole("Cutoff"));
    field<QSpinBox>("spinBoxCutInterval")->setValue(whole("CutInterval"));
    field<QSpinBox>("spinBoxSeparation")->setValue(whole("Separation"));
    field<QLineEdit>("editPlotter")->setText(store.value(QStringLiteral("ExtraPlotter")).toString());

    do_refreshSerialList();

    const std::unique_ptr<QSettings> s = CSVGContext::openSettings();
    auto value = [&s](const char *key, const QVariant &fallback) { return s->value(QLatin1String(key), fallback); };
    field<QDoubleSpinBox>("doubleSpinBox_x")->setValue(value("hpgl/PlotResolutionX", 1016).toDouble());
    field<QDoubleSpinBox>("doubleSpinBox_y")->setValue(value("hpgl/PlotResolutionY", 1016).toDouble());
    field<QSpinBox>("spinBox_pen_num")->setValue(value("hpgl/PlotPenNum", 1).toInt());
    field<QSpinBox>("spinBox_pressure")->setValue(value("hpgl/PlotForce", 0).toInt());
    field<QSpinBox>("spinBox_speed")->setValue(value("hpgl/PlotSpeed", 0).toInt());
    field<QSpinBox>("spinBox_rotation")->setValue(value("hpgl/PlotRotation", 0).toInt());
    field<QCheckBox>("cbMirrorX")->setChecked(value("hpgl/PlotMirrorX", false).toBool());
    field<QCheckBox>("cbMirrorY")->setChecked(value("hpgl/PlotMirrorY", false).toBool());
    field<QDoubleSpinBox>("doubleSpinBox_outer")->setValue(value("hpgl/PlotOvercut", 2.5).toDouble());
    field<QDoubleSpinBox>("doubleSpinBox_correction")->setValue(value("hpgl/toolOffset", 0).toDouble());
    field<QCheckBox>("checkBox_precut")->setChecked(value("hpgl/PlotPrecut", false).toBool());
    field<QDoubleSpinBox>("doubleSpinBox_flattening")->setValue(value("hpgl/PlotFlat", 1.2).toDouble());
    field<QCheckBox>("checkBox_align")->setChecked(value("hpgl/PlotAutoAlign", false).toBool());

    // One row per integer box: widget name, key and fallback. Despite its name, the table also
    // holds speeds, device width, grid size, buffer and delay. do_saveAndClose does not use it, so
    // a row added here needs its own write there.
    const struct
    {
        const char *widget, *key;
        int fallback;
    } pens[] = {{"spinBox_downPen_size", "pen/down/size", 3},   {"spinBox_downPen_red", "pen/down/red", 200},
                {"spinBox_downPen_green", "pen/down/green", 40}, {"spinBox_downPen_blue", "pen/down/blue", 200},
                {"spinBox_upPen_size", "pen/up/size", 1},        {"spinBox_upPen_red", "pen/up/red", 250},
                {"spinBox_upPen_green", "pen/up/green", 150},    {"spinBox_upPen_blue", "pen/up/blue", 200},
                {"spinBox_deviceCutSpeed", "device/speed/cut", 80},
                {"spinBox_deviceTravelSpeed", "device/speed/travel", 150},
                {"spinBox_deviceWidth", "device/width", 36},
                {"spinBox_viewGridSize", "mainwindow/grid/size", 1},
                {"spinBox_buffer", "serial/buffer", -1},
                {"spinBox_delay", "serial/delay", 0}};
    for (const auto &pen : pens)
        field<QSpinBox>(pen.widget)->setValue(value(pen.key, pen.fallback).toInt());
    field<QCheckBox>("checkBox_deviceIncrementalOutput")->setChecked(value("device/incremental", true).toBool());
    // Loaded as an index but saved as item data. The two agree because the items carry 0 for inch
    // and 1 for cm in that order; a new unit has to keep index and data equal.
    field<QComboBox>("comboBox_deviceWidthType")->setCurrentIndex(value("device/width/type", 0).toInt());
    m_tabs->setCurrentIndex(value("dialogsettings/index", 0).toInt());
    // Kept so that saving can tell whether the user changed the box and signal only a real change.
    m_cutoutBoxesAtStart = value("device/cutoutboxes", false).toBool();
    field<QCheckBox>("checkBox_enableCutoutBoxes")->setChecked(m_cutoutBoxesAtStart);
    field<QCheckBox>("checkBox_viewGridEnabled")->setChecked(value("mainwindow/grid", true).toBool());
    field<QDoubleSpinBox>("doubleSpinBox_cutoutBoxesPadding")->setValue(value("device/cutoutboxes/padding", 0.25).toDouble());
    field<QCheckBox>("checkBox_hookFinishedEnabled")->setChecked(value("hook/finished", false).toBool());
    field<QLineEdit>("lineEdit_hookFinishedPath")->setText(value("hook/finished/path", QString()).toString());

    // If both flags are stored as true, XON/XOFF wins. Neither flag means no flow control, which
    // is why do_saveAndClose writes two flags for three buttons.
    if (value("serial/xonxoff", false).toBool())
        field<QRadioButton>("radioButton_XonXoff")->setChecked(true);
    else if (value("serial/rtscts", false).toBool())
        field<QRadioButton>("radioButton_RtsCts")->setChecked(true);
    else
        field<QRadioButton>("radioButton_flowControlNone")->setChecked(true);
    selectData(field<QComboBox>("comboBox_baud"), value("serial/baud", 9600), false);
    selectData(field<QComboBox>("comboBox_bytesize"), value("serial/bytesize", 8), false);
    selectData(field<QComboBox>("comboBox_stopbits"), value("serial/stopbits", 1), false);
    selectData(field<QComboBox>("comboBox_parity"), value("serial/parity", "none"), true);
    field<QLineEdit>("lineEdit_startcode")->setText(value("serial/startcode", QStringLiteral("      PU0,0 PD0,0,0,40 ")).toString());
    field<QLineEdit>("lineEdit_endcode")->setText(value("serial/endcode", QStringLiteral(" @ ")).toString());
    field<QCheckBox>("checkBox_sync")->setChecked(value("serial/sync", false).toBool());
}

// Rebuilds the port list, both for load and for the refresh button. The text field shows the
// stored port even if that device is not present, in which case the list stays on its first entry,
// if it has one.
void DialogSettings::do_refreshSerialList()
{
    auto *ports = field<QComboBox>("comboBox_serialPort");
    ports->clear();
    const QString stored = CSVGContext::openSettings()->value(QStringLiteral("serial/port")).toString();
    field<QLineEdit>("lineEdit_serialPort")->setText(stored);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        ports->addItem(info.portName(), info.systemLocation());
        // The stored value is compared with the system location, such as /dev/ttyUSB0, not with
        // the short name ttyUSB0 shown in the list. The item just added is at count() - 1.
        if (info.systemLocation() == stored)
            ports->setCurrentIndex(ports->count() - 1);
    }
}

void DialogSettings::do_writeLineEditSerialPort()
{
    auto *ports = field<QComboBox>("comboBox_serialPort");
    field<QLineEdit>("lineEdit_serialPort")->setText(ports->currentData().toString());
}

// Reads the eight pen boxes into the two pens. The constructor calls it once before load, when the
// boxes still hold their lower bounds; do_drawDemoView calls it again with the loaded values.
void DialogSettings::do_updatePens()
{
    auto colour = [this](const char *r, const char *g, const char *b) {
        return QColor(field<QSpinBox>(r)->value(), field<QSpinBox>(g)->value(), field<QSpinBox>(b)->value(), 255);
    };
    m_downPen.setColor(colour("spinBox_downPen_red", "spinBox_downPen_green", "spinBox_downPen_blue"));
    m_downPen.setWidth(field<QSpinBox>("spinBox_downPen_size")->value());
    m_upPen.setColor(colour("spinBox_upPen_red", "spinBox_upPen_green", "spinBox_upPen_blue"));
    m_upPen.setWidth(field<QSpinBox>("spinBox_upPen_size")->value());
}

// Scene items keep the pen they were given, so a changed pen needs new lines: the pens are updated
// first, then both scenes are emptied and drawn again.
void DialogSettings::do_drawDemoView()
{
    do_updatePens();
    m_downScene.clear();
    m_upScene.clear();
    m_downScene.addLine(0, 0, 75, 0, m_downPen);
    m_upScene.addLine(0, 0, 75, 0, m_upPen);
    field<QGraphicsView>("graphicsView_penDownDemo")->show();
    field<QGraphicsView>("graphicsView_penUpDemo")->show();
}

void DialogSettings::handle_unitsChanged()
{
    const int index = field<QComboBox>("comboBox_deviceWidthType")->currentIndex();
    // No selection gives index -1 and the "[Error]" text; this happens when load sets an index
    // outside the list, such as 5.
    const QString units = index == 0 ? tr("Inches") : index == 1 ? tr("Centimeters") : tr("[Error]");
    for (const char *name : {"label_viewGridUnits", "label_cutoutBoxPadding", "label_deviceWidth"})
        field<QLabel>(name)->setText(units);
}

// Writes the widgets to both stores and closes. The JSON settings go to the pusher first and then
// to CSVGContext; the QSettings keys follow one by one. load reads by the same key names, so
// renaming one here needs the same change there.
void DialogSettings::do_saveAndClose()
{
    CSVGContext &store = CSVGContext::instance();
    // Starts from the whole current object, so keys without a widget here are kept. If there are
    // no user settings yet, the defaults take that role.
    QJsonObject copy = store.userSettings();
    if (copy.isEmpty())
        copy = store.defaultSettings();
    copy.insert(QStringLiteral("BezierFlatteningThreshold"), field<QDoubleSpinBox>("dpBezierFlatteningThreshold")->value());
    copy.insert(QStringLiteral("ZoomLimit"), field<QDoubleSpinBox>("spinBoxZoom")->value());
    copy.insert(QStringLiteral("PlotEnd"), field<QDoubleSpinBox>("spinBoxEnd")->value());
    copy.insert(QStringLiteral("PlotOverlap"), field<QDoubleSpinBox>("spinBoxOverlap")->value());
    copy.insert(QStringLiteral("NestingMaxJob"), field<QSpinBox>("spinBoxMaxJob")->value());
    copy.insert(QStringLiteral("NestingServer"), field<QLineEdit>("editNestingServer")->text().trimmed());
    copy.insert(QStringLiteral("NestingMinArea"), field<QDoubleSpinBox>("spinBoxMinArea")->value());
    copy.insert(QStringLiteral("AutoSaveInterval"), field<QSpinBox>("spinBoxAutoSave")->value());
    copy.insert(QStringLiteral("LineWidth"), field<QSpinBox>("spinBoxLineWidth")->value());
    copy.insert(QStringLiteral("TextWidth"), field<QSpinBox>("spinBoxTextWidth")->value());
    copy.insert(QStringLiteral("LeftToolBarWidth"), field<QSpinBox>("spinBoxToolWidth")->value());
    copy.insert(QStringLiteral("Cutoff"), field<QSpinBox>("spinBoxCutOff")->value());
    copy.insert(QStringLiteral("CutInterval"), field<QSpinBox>("spinBoxCutInterval")->value());
    copy.insert(QStringLiteral("Separation"), field<QSpinBox>("spinBoxSeparation")->value());
    copy.insert(QStringLiteral("ExtraPlotter"), field<QLineEdit>("editPlotter")->text());
    if (m_pusher)
        m_pusher(field<QSpinBox>("spinBoxUserId")->value(), copy);
    store.setUserSettings(copy);

    std::unique_ptr<QSettings> s = CSVGContext::openSettings();
    auto put = [&s](const char *key, const QVariant &v) { s->setValue(QLatin1String(key), v); };
    put("hpgl/PlotResolutionX", field<QDoubleSpinBox>("doubleSpinBox_x")->value());
    put("hpgl/PlotResolutionY", field<QDoubleSpinBox>("doubleSpinBox_y")->value());
    put("hpgl/PlotPenNum", field<QSpinBox>("spinBox_pen_num")->value());
    put("hpgl/PlotForce", field<QSpinBox>("spinBox_pressure")->value());
    put("hpgl/PlotSpeed", field<QSpinBox>("spinBox_speed")->value());
    put("hpgl/PlotRotation", field<QSpinBox>("spinBox_rotation")->value());
    put("hpgl/PlotMirrorX", field<QCheckBox>("cbMirrorX")->isChecked());
    put("hpgl/PlotMirrorY", field<QCheckBox>("cbMirrorY")->isChecked());
    put("hpgl/PlotOvercut", field<QDoubleSpinBox>("doubleSpinBox_outer")->value());
    put("hpgl/toolOffset", field<QDoubleSpinBox>("doubleSpinBox_correction")->value());
    put("hpgl/PlotPrecut", field<QCheckBox>("checkBox_precut")->isChecked());
    put("hpgl/PlotFlat", field<QDoubleSpinBox>("doubleSpinBox_flattening")->value());
    put("hpgl/PlotAutoAlign", field<QCheckBox>("checkBox_align")->isChecked());
    for (const char *name : {"down/size", "down/red", "down/green", "down/blue", "up/size", "up/red", "up/green",
                             "up/blue"}) {
        // Builds the widget name from the key: "down/size" gives "spinBox_downPen_size", and the
        // value goes to "pen/down/size". The names must match buildPages exactly, as the result of
        // findChild is used directly.
        QString widget = QStringLiteral("spinBox_%1Pen_%2").arg(QLatin1String(name).startsWith(QLatin1String("down"))
                                                                    ? QStringLiteral("down")
                                                                    : QStringLiteral("up"),
                                                                QString::fromLatin1(name).section(QLatin1Char('/'), 1));
        put((QByteArray("pen/") + name).constData(), findChild<QSpinBox *>(widget)->value());
    }
    put("serial/parity", field<QComboBox>("comboBox_parity")->currentData().toString());
    put("serial/baud", field<QComboBox>("comboBox_baud")->currentData().toInt());
    put("serial/bytesize", field<QComboBox>("comboBox_bytesize")->currentData().toInt());
    put("serial/stopbits", field<QComboBox>("comboBox_stopbits")->currentData().toInt());
    put("serial/xonxoff", field<QRadioButton>("radioButton_XonXoff")->isChecked());
    put("serial/rtscts", field<QRadioButton>("radioButton_RtsCts")->isChecked());
    put("serial/startcode", field<QLineEdit>("lineEdit_startcode")->text());
    put("serial/endcode", field<QLineEdit>("lineEdit_endcode")->text());
    put("serial/buffer", field<QSpinBox>("spinBox_buffer")->value());
    put("serial/delay", field<QSpinBox>("spinBox_delay")->value());
    put("serial/sync", field<QCheckBox>("checkBox_sync")->isChecked());
    put("device/incremental", field<QCheckBox>("checkBox_deviceIncrementalOutput")->isChecked());
    put("device/speed/cut", field<QSpinBox>("spinBox_deviceCutSpeed")->value());
    put("device/speed/travel", field<QSpinBox>("spinBox_deviceTravelSpeed")->value());
    put("device/width", field<QSpinBox>("spinBox_deviceWidth")->value());
    put("device/width/type", field<QComboBox>("comboBox_deviceWidthType")->currentData().toInt());
    put("device/cutoutboxes", field<QCheckBox>("checkBox_enableCutoutBoxes")->isChecked());
    put("device/cutoutboxes/padding", field<QDoubleSpinBox>("doubleSpinBox_cutoutBoxesPadding")->value());
    // Signals only a change since load. The emit comes before the grid, hook and later keys are
    // written, so a directly connected slot cannot count on their new values.
    const bool cutout = s->value(QStringLiteral("device/cutoutboxes")).toBool();
    if (cutout != m_cutoutBoxesAtStart)
        emit toggleCutoutBoxes(cutout);
    put("mainwindow/grid", field<QCheckBox>("checkBox_viewGridEnabled")->isChecked());
    put("mainwindow/grid/size", field<QSpinBox>("spinBox_viewGridSize")->value());
    put("hook/finished", field<QCheckBox>("checkBox_hookFinishedEnabled")->isChecked());
    put("hook/finished/path", field<QLineEdit>("lineEdit_hookFinishedPath")->text());
    put("dialogsettings/index", m_tabs->currentIndex());
    // These three are also in the JSON settings above. load takes them from there, so the copies
    // here do not affect what this dialog shows.
    put("BezierFlatteningThreshold", field<QDoubleSpinBox>("dpBezierFlatteningThreshold")->value());
    put("line_width", field<QSpinBox>("spinBoxLineWidth")->value());
    put("text_width", field<QSpinBox>("spinBoxTextWidth")->value());
    // Destroying QSettings writes out pending changes. It happens before close, whose closeEvent
    // opens the settings again to store the geometry.
    s.reset();
    close();
}

// Matches parts of words without regard to case, so "AccessToken" and "user/account_name" both
// count. It errs towards hiding: "monkey" contains "key" and is masked too.
bool DialogSettings::isSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    for (const char *word : {"secret", "password", "token", "key", "account", "cipher"}) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Logs each key with its value, or with a mask of fixed length when isSecretKey matches, so the
// log shows that an entry exists but not how long its value is.
void DialogSettings::do_settingsPrint()
{
    const std::unique_ptr<QSettings> s = CSVGContext::openSettings();
    qDebug() << "Printing all settings: ";
    for (const QString &key : s->allKeys()) {
        // Keys, account names and passwords stay out of the log.
        const QString shown = isSecretKey(key) ? QStringLiteral("********") : s->value(key).toString();
        // noquote keeps the tab as a tab; a quoted QString would be printed with quotation marks
        // and an escaped \t.
        qDebug().noquote() << key + QStringLiteral(":\t") + shown;
    }
}

// Printing comes before clearing, so the log still gets the old values. The dialog then closes
// without saving, or the values in the widgets would be written straight back. closeEvent does
// store the geometry, so that key exists again after a reset.
void DialogSettings::do_settingsClear()
{
    qDebug() << "Clearing all settings.";
    do_settingsPrint();
    CSVGContext::openSettings()->clear();
    qDebug() << "... Done.";
    close();
}

// Runs for OK, Cancel and reset, as all three call close. The geometry is read before the base
// class hides the dialog.
void DialogSettings::closeEvent(QCloseEvent *event)
{
    CSVGContext::openSettings()->setValue(QStringLiteral("dialogsettings/geometry"), saveGeometry());
    QDialog::closeEvent(event);
}
