// The settings store part of the context: built-in defaults, back-end user settings,
// the user record and the persistent INI settings.
#include "CSVGContext.h"
#include "SettingsFileHold.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QSettings>

#include <sys/stat.h>

#include <atomic>
#include <cmath>

namespace {
// QSettings derives the INI path from these two names, so changing either points the program at
// another file and the stored settings are no longer found.
const char *const kOrganisation = "BRIVANTO";
const char *const kApplication = "BRIVANTO";

// Back-end values of these keys are sizes, counts or intervals: anything that is not a
// finite number above 0 would stall timers or divide by zero downstream.
const char *const kPositiveKeys[] = {
    "PlotResolutionX", "PlotResolutionY", "BezierFlatteningThreshold", "ZoomLimit", "NestingMaxJob",
    "NestingMinArea", "NestingInterval", "AutoSaveInterval", "LineWidth", "TextWidth", "LeftToolBarWidth",
    "CanvasWidth", "CanvasHeight", "CuttingLength", "CuttingFrame", "SegmentLength", "PreViewImageWidth",
    "PreViewImageHeight", "PlotFlat", "AntialiasingThreshold"};

// These may be 0 but never negative.
const char *const kNonNegativeKeys[] = {"CuttingGap", "PlotOvercut", "PlotEnd", "Separation", "CutInterval",
                                        "Cutoff", "PlotOverlap"};

// The comparison is exact and case-sensitive, so a key spelled differently from the list entry
// escapes the range check.
bool listed(const QString &key, const char *const *begin, const char *const *end)
{
    for (auto it = begin; it != end; ++it)
        if (key == QLatin1String(*it))
            return true;
    return false;
}

// False when a back-end value of a range-checked key is unusable.
bool acceptableUserValue(const QString &key, const QJsonValue &v)
{
    const bool positive = listed(key, std::begin(kPositiveKeys), std::end(kPositiveKeys));
    const bool nonNegative = listed(key, std::begin(kNonNegativeKeys), std::end(kNonNegativeKeys));
    // Keys in neither list pass whatever their type; only numeric limits are enforced here.
    if (!positive && !nonNegative)
        return true;
    double number = 0;
    if (v.isDouble()) {
        number = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        // The back end may send numbers as text: " 12 " is taken as 12, while "12mm" fails to
        // convert and is refused.
        number = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return false;
    } else {
        // For a range-checked key, booleans, null, arrays and objects are refused rather than
        // converted to 0 or 1.
        return false;
    }
    // Text such as "inf" converts successfully and would pass the comparison below, so it has to
    // be stopped here.
    if (!std::isfinite(number))
        return false;
    // A 0 is accepted for CuttingGap but refused for LineWidth.
    return positive ? number > 0 : number >= 0;
}

// Names that share one colour. Their order matters, because buildPositionColors() numbers them by
// position.
struct PositionGroup
{
    const char *color;
    QVector<const char *> names;
};

// Counts openSettings() calls: each may write the file through its own QSettings.
std::atomic<quint64> g_settingsOpenings{0};

// Opens the store without raising g_settingsOpenings. refreshFileValues() depends on that: if its
// own read were counted, the generation it saved would be outdated at once and each lookup would
// load the file again.
std::unique_ptr<QSettings> makeSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
}

// Changes whenever the file is replaced, resized or touched; empty while it is missing.
QByteArray fileStamp(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    // Device and inode reveal a file swapped in by a rename; size and the time with its
    // nanoseconds reveal a write in place.
    const qint64 parts[] = {static_cast<qint64>(st.st_dev), static_cast<qint64>(st.st_ino),
                            static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec),
                            static_cast<qint64>(st.st_mtim.tv_nsec)};
    // The raw bytes are only compared for equality within this process, so their byte order does
    // not matter.
    return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
}

const char *const kCipherKeyDefault = "ZHJhdm8gbG9jYWwgdGV4dCBjaXBoZXIga2V5IGZvciBhdXRvc2F2ZSE";
} // namespace

// The caller owns the returned object and may write through it. The count goes up even when the
// caller only reads, as unit() does, so the next value() call loads the file values again.
std::unique_ptr<QSettings> CSVGContext::openSettings()
{
    ++g_settingsOpenings;
    return makeSettings();
}

// Called with m_settingsLock held. Opening the INI file on every lookup cost a file
// system round trip per painted shape.
void CSVGContext::refreshFileValues() const
{
    // Read before the file is opened: an openSettings() call during the reload then leaves the
    // saved generation behind, and the next lookup reloads.
    const quint64 generation = g_settingsOpenings.load();
    // The cached values stay in use only while nobody has called openSettings() since the last
    // load, the path is known and the stamp still matches. While SettingsFileHold reports a hold,
    // the stat call is skipped. The empty path before the first load forces that load.
    if (generation == m_fileValuesGeneration && !m_settingsFile.isEmpty()
        && (SettingsFileHold::held() || fileStamp(m_settingsFile) == m_settingsFileStamp))
        return;
    std::unique_ptr<QSettings> settings = makeSettings();
    m_settingsFile = settings->fileName();
    // Stamped before reading: a write in between makes the next lookup read again.
    m_settingsFileStamp = fileStamp(m_settingsFile);
    m_fileValuesGeneration = generation;
    m_fileValues.clear();
    // Only keys of the "hpgl" group are cached, without the group prefix. "canvas" and "unit" are
    // stored outside it, so value() does not find them in the file values.
    settings->beginGroup(QStringLiteral("hpgl"));
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys)
        m_fileValues.insert(key, settings->value(key));
}

// Builds the whole object before taking the lock, so a concurrent lookup sees either the old
// defaults or the complete new ones. Calling it again also drops a PositionColor table that
// value() had added, and the next request rebuilds it.
void CSVGContext::initDefaults()
{
    QJsonObject d;
    d.insert(QStringLiteral("PlotResolutionX"), 1016);
    d.insert(QStringLiteral("PlotResolutionY"), 1016);
    d.insert(QStringLiteral("PlotPenNum"), 1);
    d.insert(QStringLiteral("PlotForce"), 0);
    d.insert(QStringLiteral("PlotSpeed"), 0);
    d.insert(QStringLiteral("toolOffset"), 0);
    d.insert(QStringLiteral("PlotRotation"), 0);
    d.insert(QStringLiteral("PlotMirrorX"), false);
    d.insert(QStringLiteral("PlotMirrorY"), false);
    d.insert(QStringLiteral("PlotOvercut"), 2.5);
    d.insert(QStringLiteral("PlotCorrection"), -1.2);
    d.insert(QStringLiteral("PlotPrecut"), false);
    d.insert(QStringLiteral("PlotFlat"), 1.2);
    d.insert(QStringLiteral("PlotAutoAlign"), false);
    d.insert(QStringLiteral("BezierFlatteningThreshold"), 0.05);
    d.insert(QStringLiteral("ZoomLimit"), 5);
    d.insert(QStringLiteral("PlotEnd"), 1);
    d.insert(QStringLiteral("PlotOverlap"), 0);
    d.insert(QStringLiteral("NestingMaxJob"), 1);
    // Our stand-in services listen on loopback.
    d.insert(QStringLiteral("NestingServer"), QStringLiteral("127.0.0.1:9099"));
    // A neutral account: the real one is a deployment setting, never built in.
    d.insert(QStringLiteral("NestingAccount"), QStringLiteral("guest@localhost:guest"));
    d.insert(QStringLiteral("NestingMinArea"), 0.01);
    d.insert(QStringLiteral("NestingInterval"), 1);
    d.insert(QStringLiteral("AutoSaveInterval"), 60);
    d.insert(QStringLiteral("LineWidth"), 2);
    d.insert(QStringLiteral("TextWidth"), 8);
    d.insert(QStringLiteral("LeftToolBarWidth"), 125);
    d.insert(QStringLiteral("ImageServer"), QStringLiteral("127.0.0.1:9101"));
    d.insert(QStringLiteral("Cutoff"), 1520);
    d.insert(QStringLiteral("CutInterval"), 20);
    d.insert(QStringLiteral("Separation"), 5);
    d.insert(QStringLiteral("ExtraPlotter"), QString());
    d.insert(QStringLiteral("AntialiasingThreshold"), 0.03);
    d.insert(QStringLiteral("CanvasWidth"), 15000);
    d.insert(QStringLiteral("CanvasHeight"), 2000);
    d.insert(QStringLiteral("CuttingLength"), 20.0);
    d.insert(QStringLiteral("CuttingGap"), 0.2);
    d.insert(QStringLiteral("CuttingFrame"), 300);
    d.insert(QStringLiteral("SegmentLength"), 500);
    d.insert(QStringLiteral("PreViewImageWidth"), 300);
    d.insert(QStringLiteral("PreViewImageHeight"), 200);
    d.insert(QStringLiteral("NestingHole"), QStringLiteral("Roof Kit"));
    d.insert(QStringLiteral("SavePlt"), false);
    d.insert(QStringLiteral("RedBackground"), QJsonArray{80});
    d.insert(QStringLiteral("FillColor"), QJsonArray{80, 4, 119, 117, 156});
    d.insert(QStringLiteral("ImportEnableUser"), QJsonArray{3, 4});
    QMutexLocker locker(&m_settingsLock);
    m_defaults = d;
}

// Builds an object keyed by id text, each entry holding a translated name and its colour. Ids
// follow list order: "Front lip" is 1000, "Lights" 1005 and "Left door handle" 1006, while windows
// start at 2000. Inserting a name in the middle shifts the ids of the names after it in the same
// list, so append when existing ids must keep their meaning.
QJsonObject CSVGContext::buildPositionColors() const
{
    const PositionGroup parts[] = {
        {"rgb(253, 174, 172)", {"Front lip", "Front bumper", "Front center net", "Front Hood", "Reverse mirror", "Lights"}},
        {"rgb(128, 204, 221)", {"Left door handle", "Left Front Fender", "Left front eyebrow", "Left Front Door",
                                "Left rear eyebrow", "Left Rear Door", "Left ABC column", "Left fuel tank cap",
                                "Left Rear Fender", "Left upper beam", "Left Skirt", "Left Bright Strips"}},
        {"rgb(218, 200, 235)", {"Right door handle", "Right Front Fender", "Right front eyebrow", "Right Front Door",
                                "Right rear eyebrow", "Right Rear Door", "Right ABC column", "Right fuel tank cap",
                                "Right Rear Fender", "Right upper beam", "Right Skirt", "Right Bright Strips"}},
        {"rgb(255, 212, 188)", {"Roof", "Roof Kit", "Rear Wing"}},
        {"rgb(164,207,249)", {"Above Rear Hood", "Under Rear Hood", "Tail lamp", "Rear Bumper", "Rear Lip"}},
        {"rgb(128,128,128)", {""}},
    };
    const PositionGroup windows[] = {
        {"rgb(253, 174, 172)", {"Front window"}},
        {"rgb(128, 204, 221)", {"L-front window", "L-rear window", "L-front triangular window", "L-rear triangular window"}},
        {"rgb(218, 200, 235)", {"R-front window", "R-rear window", "R-front triangular window", "R-rear triangular window"}},
        {"rgb(255, 212, 188)", {"Roof window"}},
        {"rgb(164,207,249)", {"Rear window"}},
    };
    QJsonObject table;
    auto fill = [&table](const PositionGroup *begin, const PositionGroup *end, int base) {
        // Declared outside the group loop so that numbering runs on from one colour group to the
        // next; restarting it would make later groups overwrite earlier entries.
        int index = 0;
        for (auto g = begin; g != end; ++g) {
            for (const char *name : g->names) {
                QJsonObject entry;
                // Names are translated when the table is built. Since value() keeps the result, a
                // later language change does not reach it until initDefaults() has run again.
                entry.insert(QStringLiteral("name"),
                             *name ? QCoreApplication::translate("QObject", name) : QString());
                entry.insert(QStringLiteral("color"), QString::fromLatin1(g->color));
                table.insert(QString::number(base + index), entry);
                ++index;
            }
        }
    };
    fill(std::begin(parts), std::end(parts), 1000);
    fill(std::begin(windows), std::end(windows), 2000);
    return table;
}

// Looks in the INI file first, then in the back-end settings, then in the defaults; the first
// source holding the key wins. The whole search runs under the lock because it can reload the file
// cache and extend m_defaults.
QVariant CSVGContext::value(const QString &key) const
{
    QMutexLocker locker(&m_settingsLock);
    refreshFileValues();
    auto stored = m_fileValues.constFind(key);
    if (stored != m_fileValues.constEnd())
        return stored.value();
    auto user = m_userSettings.constFind(key);
    // An unusable back-end value is treated as absent: a LineWidth of 0 falls through to the
    // default of 2.
    if (user != m_userSettings.constEnd() && acceptableUserValue(key, user.value()))
        return user.value().toVariant();
    // The colour table is built on first request and then kept among the defaults. Until then
    // defaultSettings() returns an object without it.
    if (key == QLatin1String("PositionColor") && !m_defaults.contains(key))
        m_defaults.insert(key, buildPositionColors());
    // A key no source holds answers null without being added.
    return m_defaults.value(key).toVariant();
}

// Replaces the earlier object as a whole, without merging. Values are checked at lookup, not here,
// so userSettings() also returns those that value() would pass over.
void CSVGContext::setUserSettings(const QJsonObject &settings)
{
    QMutexLocker locker(&m_settingsLock);
    m_userSettings = settings;
}

QJsonObject CSVGContext::userSettings() const
{
    QMutexLocker locker(&m_settingsLock);
    return m_userSettings;
}

QJsonObject CSVGContext::defaultSettings() const
{
    QMutexLocker locker(&m_settingsLock);
    return m_defaults;
}

void CSVGContext::setUserInfo(const QJsonObject &record)
{
    QMutexLocker locker(&m_settingsLock);
    m_userInfo = record;
}

// An empty record and an unknown key both give a null QVariant, so a caller cannot tell the two
// apart.
QVariant CSVGContext::userInfoValue(const QString &key) const
{
    QMutexLocker locker(&m_settingsLock);
    if (m_userInfo.isEmpty())
        return QVariant();
    return m_userInfo.value(key).toVariant();
}

// Reads the "canvas" entry directly from the store, not through value(). The CanvasWidth and
// CanvasHeight defaults play no part in the result.
QSize CSVGContext::canvasSize() const
{
    std::unique_ptr<QSettings> settings = openSettings();
    const QSize size = settings->value(QStringLiteral("canvas"), QSize(15000, 1520)).toSize();
    // A stored size that is not usable would give a zero-sized page.
    return (size.width() > 0 && size.height() > 0) ? size : QSize(15000, 1520);
}

// Stores the size unchecked; canvasSize() replaces one with a side of 0 or less when it reads it
// back.
void CSVGContext::setCanvasSize(const QSize &size)
{
    openSettings()->setValue(QStringLiteral("canvas"), size);
}

// Gives 0 when nothing is stored, and also when the stored text is not a number. lengthText()
// takes 1 as inches and other values as millimetres.
int CSVGContext::unit() const
{
    return openSettings()->value(QStringLiteral("unit"), 0).toInt();
}

void CSVGContext::setUnit(int unit)
{
    openSettings()->setValue(QStringLiteral("unit"), unit);
}

// Picks black or white for drawing over the given colour, from its weighted brightness. Black
// needs a brightness above 150: yellow reaches 225 or 226 and gets black, while pure green stops
// at 149 and gets white.
QColor CSVGContext::contrastColor(const QColor &colour)
{
    // An invalid colour reads as all zeros and would come out as white below, so it is answered
    // separately with black.
    if (!colour.isValid())
        return QColor(Qt::black);
    const int luma = static_cast<int>(colour.red() * 0.299 + colour.green() * 0.587 + colour.blue() * 0.114);
    return (255 - luma) < 105 ? QColor(Qt::black) : QColor(Qt::white);
}

QByteArray CSVGContext::localCipherKey() const
{
    // A setting with a built-in default, so a deployment can replace the key.
    return openSettings()
        ->value(QStringLiteral("cipher/key"), QString::fromLatin1(kCipherKeyDefault))
        .toString()
        .toLatin1();
}

// The token is held in memory under the same lock as the settings; this setter does not write it
// to the INI file.
void CSVGContext::setLoginToken(const QString &token)
{
    QMutexLocker locker(&m_settingsLock);
    m_loginToken = token;
}

QString CSVGContext::loginToken() const
{
    QMutexLocker locker(&m_settingsLock);
    return m_loginToken;
}
