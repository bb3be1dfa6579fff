#pragma once

#include "CSVGNameTable.h"
#include "CSVGPoint.h"

#include <QByteArray>
#include <QHash>
#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QReadWriteLock>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>

class QSettings;

// The one process-wide context of the SVG model: the shared vocabulary of tags and
// attributes, the value-text helpers and the settings store.
class CSVGContext
{
public:
    // Function-local static: safe to call during static initialisation.
    static CSVGContext &instance();

    CSVGContext(const CSVGContext &) = delete;
    CSVGContext &operator=(const CSVGContext &) = delete;

    // --- vocabulary ---
    int tagId(const QString &name) const;
    int tagId(QStringView name) const;
    int tagId(QLatin1String name) const;
    QString tagName(int id) const;
    // Enters a name not yet known: for the program's own names. Names read from a file
    // that the vocabulary lacks stay with their elements (CSVGElement::setAttribute).
    int attributeId(const QString &name);
    // The id of a name already in the vocabulary, or -1: enters nothing, so a lookup of
    // a name read from a file takes no id for the process's life.
    int knownAttributeId(const QString &name) const;
    // The same for a name held as bytes of 7-bit text.
    int knownAttributeId(QStringView name) const;
    int knownAttributeId(QLatin1String name) const;
    // The name of an id; empty for none. Names never change or move once entered.
    const QString &attributeName(int id) const;
    int attributeCount() const;
    // The same without the vocabulary's lock: a name entered is counted once it can be
    // looked up.
    int attributeCountNow() const { return m_attributeCountNow.load(std::memory_order_acquire); }
    bool isStyleProperty(quint32 id) const;
    bool isWhitespace(quint32 ch) const { return ch < 256 && m_whitespace[ch] != 0; }

    // --- value text ---
    static QString numberToText(double x);
    static QString integerToText(int n);
    static double textToNumber(const QString &text);
    // The same on a piece of a longer text, read without copying it out.
    static double textToNumber(QStringView text);
    // The value reading numberToText(x) back gives, without the text: a matrix
    // written as text and read back is known at once.
    static double numberAsWritten(double x);
    static int textToInt(const QString &text);
    static int textToInt(QStringView text);
    static QStringList split(const QString &text, const QString &delimiters);
    static QString replaceAll(const QString &text, const QString &from, const QString &to);
    static QString urlTarget(const QString &text);
    QString makeTimeStampId();

    double pointsToPixels() const { return m_pointsToPixels; }
    void setPointsToPixels(double factor) { m_pointsToPixels = factor; }

    // --- geometry helpers for hit testing ---
    static int quadrant(const CSVGPoint &p1, const CSVGPoint &p2);
    static CSVGPoint offsetPoint(const CSVGPoint &p1, const CSVGPoint &p2, double distance, bool atFirst);
    static void offsetSegment(const CSVGPoint &p1, const CSVGPoint &p2, CSVGPoint &out1, CSVGPoint &out2,
                              double distance);
    static bool pointInPolygon(const QVector<CSVGPoint> &points, const CSVGPoint &p);

    // --- settings store ---
    QVariant value(const QString &key) const;
    void initDefaults();
    void setUserSettings(const QJsonObject &settings);
    // Copies of the back end's settings object and of the built-in defaults.
    QJsonObject userSettings() const;
    QJsonObject defaultSettings() const;
    void setUserInfo(const QJsonObject &record);
    QVariant userInfoValue(const QString &key) const;
    QSize canvasSize() const;
    void setCanvasSize(const QSize &size);
    int unit() const;
    void setUnit(int unit);
    static QColor contrastColor(const QColor &colour);
    QByteArray localCipherKey() const;
    // The login token stays in memory only; it is never written to the settings file.
    void setLoginToken(const QString &token);
    QString loginToken() const;

    // The per-user INI settings of the organisation and application "BRIVANTO".
    // Whoever opens them may write, so value() reads the file again afterwards.
    static std::unique_ptr<QSettings> openSettings();

    // --- colours (CSVGContextColors.cpp) ---
    void initColorKeywords();
    const QMap<QString, QString> &colorKeywords() const { return m_colorKeywords; }
    static int colorKind(const QString &text);
    qint32 parseColor(const QString &text) const;
    QColor parseColorToQColor(const QString &text) const;
    static QColor rgbToQColor(quint32 packed);
    static QString rgbToHex(quint32 packed);
    static QString colorToHex(const QColor &colour);

    // --- lengths for the user (CSVGContextLengths.cpp) ---
    static QString lengthText(double millimetres, bool withoutUnit, int unit, int decimals);

private:
    CSVGContext();
    ~CSVGContext();
    void initTags();
    void initAttributes();
    void initStyleProperties();
    QJsonObject buildPositionColors() const;
    void refreshFileValues() const;

    // Vocabulary. The names it starts with are read without a lock: they never
    // change. Names entered later (attributeId's growth) are looked up under the
    // lock; their texts are kept in blocks that never move, so that a name of an
    // id once counted is read without it.
    mutable QReadWriteLock m_vocabularyLock;
    quint16 m_whitespace[256];
    quint16 m_styleProperties[256];
    CSVGNameTable m_tagTable;
    CSVGNameTable m_attributeTable;
    CSVGNameTable m_enteredAttributeTable;
    QStringList m_tagNames;
    QStringList m_attributeNames;
    int m_builtInAttributeCount = 0;
    static constexpr int kEnteredBlockSize = 256;
    std::atomic<QString *> m_enteredNames[65536 / kEnteredBlockSize] = {};
    std::atomic<int> m_attributeCountNow{0};
    QMutex m_timeStampLock;
    int m_timeStampCounter = 0;
    double m_pointsToPixels = 1.0;

    // Settings store.
    mutable QMutex m_settingsLock;
    QJsonObject m_userSettings;
    mutable QJsonObject m_defaults;
    QJsonObject m_userInfo;
    QString m_loginToken;
    // The group "hpgl" of the settings file, kept in memory while neither the file's
    // stamp (inode, size, modification time) nor the count of openSettings() calls changes.
    mutable QHash<QString, QVariant> m_fileValues;
    mutable QString m_settingsFile;
    mutable QByteArray m_settingsFileStamp;
    mutable quint64 m_fileValuesGeneration = ~quint64(0);

    // Colour keyword to its "rgb(r,g,b)" text; filled once, read without locks.
    QMap<QString, QString> m_colorKeywords;
};
