/*
 * Gathers the plot options by two routes. fromSettings() reads the settings store and the machine
 * record directly, while parse() goes through text: registerOptions() declares the options and
 * their defaults, and fromParser() converts the values. buildArguments() writes settings and
 * record out as an argument list, so its names, the table's long names and those in fromParser()
 * must agree. Apart from both routes, one process-wide copy is kept behind a mutex.
 */
#include "HpglOptions.h"

#include "DeviceRecord.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QMutex>
#include <QMutexLocker>

#include <charconv>

namespace {

struct OptionSpec
{
    const char *shortName;
    const char *longName;
    const char *description;
    // Kept as text because it passes through the same converters as a given value. An integer
    // option needs a plain integer here: toInt() would turn "1.0" into 0.
    const char *defaultValue;
};

// Table order is registration order.
const OptionSpec kOptions[] = {
    {"rX", "resolutionX", "Resolution X (dpi)", "1016.0"},
    {"rY", "resolutionY", "Resolution Y (dpi)", "1016.0"},
    {"p", "pen", "Pen number", "1"},
    {"f", "force", "Pen force (g)", "24"},
    {"s", "speed", "Pen speed (cm/s)", "20"},
    {"o", "orientation", "Rotation (Clockwise)", "90"},
    {"mX", "mirrorX", "Mirror X axis", "false"},
    {"mY", "mirrorY", "Mirror Y axis", "false"},
    {"c", "center", "Center zero point", "false"},
    {"oC", "overcut", "Overcut (mm)", "1.0"},
    {"pC", "precut", "Use precut", "true"},
    {"fL", "flat", "Curve flatness", "1.2"},
    {"aA", "autoAlign", "Auto align", "true"},
    {"tO", "toolOffset", "Tool (Knife) offset correction (mm)", "0.25"},
    {"wC", "windowcutting", "windowcutting", "false"},
    {"sL", "CuttingLength", "Solid Line Length", "20"},
    {"gL", "CuttingGap", "Gap Length", "0.2"},
};

// Guards g_shared; shared(), setShared() and loadStartupValues() each take it before touching the
// object.
QMutex g_sharedMutex;
HpglOptions g_shared;

// Text that is not a number becomes 0.0, not the option's default; the default applies only when
// the option is absent from the list.
double toDouble(const QString &text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? d : 0.0;
}

qint32 toInt(const QString &text)
{
    bool ok = false;
    const int i = text.toInt(&ok, 10);
    return ok ? i : 0;
}

// The match is exact and case-sensitive: "True" and "1" both count as false. boolText() writes the
// matching form.
bool toBool(const QString &text)
{
    return text == QLatin1String("true");
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString arg(const char *name, const QString &value)
{
    return QStringLiteral("--%1=%2").arg(QLatin1String(name), value);
}

} // namespace

// Without a precision argument std::to_chars gives the shortest text that reads back as the same
// double and ignores the locale: 1016.0 becomes "1016" and 0.25 stays "0.25". A fixed precision
// could lose digits on the way through the argument list.
QString HpglOptions::formatNumber(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QStringList HpglOptions::buildArguments(const SettingLookup &setting, const DeviceRecord &record,
                                        const QString &svgPath)
{
    // An empty lookup yields an invalid QVariant, which converts to 0 or false, so the list can be
    // built without a settings store.
    auto value = [&](const char *key) { return setting ? setting(QLatin1String(key)) : QVariant(); };
    // Presence decides, not the value: a record overcut of 0 beats a stored 1.0 and is written as
    // "0".
    auto override = [](std::optional<double> fromRecord, const QVariant &stored) {
        return formatNumber(fromRecord ? *fromRecord : stored.toDouble());
    };

    const std::optional<bool> precut = record.isPrecut();
    const QJsonObject &json = record.json();
    const QJsonValue windowCutting = json.value(QStringLiteral("windowcutting"));

    QStringList list;
    // Pen and center are not in the list, so parsing it leaves them at the table's defaults, 1 and
    // false, the values that fromSettings() sets itself. Force and speed must be given as 0, since
    // leaving them out would bring in the defaults of 24 and 20.
    list << arg("resolutionX", formatNumber(value("PlotResolutionX").toDouble()))
         << arg("resolutionY", formatNumber(value("PlotResolutionY").toDouble()))
         << arg("orientation", QString::number(value("PlotRotation").toInt()))
         << arg("mirrorX", boolText(value("PlotMirrorX").toBool()))
         << arg("mirrorY", boolText(value("PlotMirrorY").toBool()))
         << arg("overcut", override(record.overcut(), value("PlotOvercut")))
         << arg("precut", boolText(precut ? *precut : value("PlotPrecut").toBool()))
         << arg("toolOffset", override(record.offsetCorrect(), value("toolOffset")))
         << arg("flat", override(record.curveFlat(), value("PlotFlat")))
         << arg("autoAlign", boolText(value("PlotAutoAlign").toBool()))
         << svgPath
         << QStringLiteral("--force=0")
         << QStringLiteral("--speed=0")
         << arg("windowcutting", windowCutting.isString() ? windowCutting.toString() : QString())
         << arg("CuttingLength", formatNumber(record.cuttingLength()))
         << arg("CuttingGap", formatNumber(record.cuttingGap()));
    return list;
}

// Takes the typed values straight from both sources, with no text in between. For flatness,
// overcut, tool offset and precut the record wins whenever it holds a value, even 0 or false; the
// setting is the fallback.
HpglOptions HpglOptions::fromSettings(const SettingLookup &setting, const DeviceRecord &record)
{
    auto value = [&](const char *key) { return setting ? setting(QLatin1String(key)) : QVariant(); };
    const std::optional<bool> precut = record.isPrecut();
    const QJsonValue windowCutting = record.json().value(QStringLiteral("windowcutting"));

    HpglOptions o;
    o.resolutionX = 1016.0;
    o.resolutionY = value("PlotResolutionY").toDouble();
    o.pen = 1;
    // HpglEncoder::frameJob() writes FS and VS only for values of 1 or more, so zero leaves both
    // commands out of the job.
    o.force = 0;
    o.speed = 0;
    o.orientation = value("PlotRotation").toInt();
    o.mirrorX = value("PlotMirrorX").toBool();
    o.mirrorY = value("PlotMirrorY").toBool();
    o.center = false;
    o.flat = record.curveFlat().value_or(value("PlotFlat").toDouble());
    o.overcut = record.overcut().value_or(value("PlotOvercut").toDouble());
    o.toolOffset = record.offsetCorrect().value_or(value("toolOffset").toDouble());
    o.precut = precut ? *precut : value("PlotPrecut").toBool();
    o.autoAlign = value("PlotAutoAlign").toBool();
    // Only the JSON string "true" turns window cutting on; a JSON boolean true fails isString()
    // and counts as off.
    o.windowcutting = windowCutting.isString() && windowCutting.toString() == QLatin1String("true");
    o.CuttingLength = record.cuttingLength();
    o.CuttingGap = record.cuttingGap();
    return o;
}

void HpglOptions::registerOptions(QCommandLineParser &parser)
{
    for (const OptionSpec &o : kOptions) {
        // The long name also serves as the value name. A value name must be present, because
        // without one QCommandLineOption declares a plain switch that accepts no value.
        QCommandLineOption option(QStringList{QLatin1String(o.shortName), QLatin1String(o.longName)},
                                  QLatin1String(o.description), QLatin1String(o.longName),
                                  QLatin1String(o.defaultValue));
        parser.addOption(option);
    }
}

// The parser must already have been through registerOptions() and a parse. Options absent from the
// arguments then come back as their registered defaults.
HpglOptions HpglOptions::fromParser(const QCommandLineParser &parser)
{
    auto v = [&](const char *name) { return parser.value(QLatin1String(name)); };
    HpglOptions o;
    o.resolutionX = toDouble(v("resolutionX"));
    o.resolutionY = toDouble(v("resolutionY"));
    o.pen = toInt(v("pen"));
    o.force = toInt(v("force"));
    o.speed = toInt(v("speed"));
    o.orientation = toInt(v("orientation"));
    o.mirrorX = toBool(v("mirrorX"));
    o.mirrorY = toBool(v("mirrorY"));
    o.center = toBool(v("center"));
    o.flat = toDouble(v("flat"));
    o.overcut = toDouble(v("overcut"));
    o.toolOffset = toDouble(v("toolOffset"));
    o.precut = toBool(v("precut"));
    o.autoAlign = toBool(v("autoAlign"));
    o.windowcutting = toBool(v("windowcutting"));
    o.CuttingLength = toDouble(v("CuttingLength"));
    o.CuttingGap = toDouble(v("CuttingGap"));
    return o;
}

HpglOptions HpglOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    registerOptions(parser);
    // parse(), not process(): a bad list must never end the program. The
    // builder only emits registered names, and values still fall back to
    // the defaults should an unknown item ever appear.
    parser.parse(arguments);
    return fromParser(parser);
}

// Returns a copy made while the lock is held, so the caller has a consistent snapshot that later
// setShared() calls don't alter. Reading, changing and storing it back takes two separate locks,
// and a change made by another thread in between is overwritten.
HpglOptions HpglOptions::shared()
{
    QMutexLocker lock(&g_sharedMutex);
    return g_shared;
}

void HpglOptions::setShared(const HpglOptions &options)
{
    QMutexLocker lock(&g_sharedMutex);
    g_shared = options;
}

// Sets just the two window lengths and leaves the other shared options as they are. A missing key
// reads as 0, and a CuttingLength of 0 keeps window cutting off in HpglEncoder.
void HpglOptions::loadStartupValues(const SettingLookup &setting)
{
    if (!setting)
        return;
    // The lookup runs with the lock held, so it must not call shared() or setShared(): the mutex
    // is not recursive and the thread would wait for itself.
    QMutexLocker lock(&g_sharedMutex);
    g_shared.CuttingLength = setting(QStringLiteral("CuttingLength")).toDouble();
    g_shared.CuttingGap = setting(QStringLiteral("CuttingGap")).toDouble();
}
