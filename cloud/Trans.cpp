/*
 * Loads translation tables from JSON files into one hash per language and answers text lookups
 * from the table of the current language. attach() exposes the object to QML as "trans", loads a
 * folder and then installs the translator. loadFolder() merges the files, fills in English, orders
 * the names and picks the current language, in that sequence. A change of language asks the QML
 * engine to re-evaluate its translated bindings.
 */
#include "cloud/Trans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

const QString kChinese = QStringLiteral("简体中文");
const QString kEnglish = QStringLiteral("English");

// The shipped languages in the order in which one of them becomes current.
QStringList preferredLanguages()
{
    return {kChinese, QStringLiteral("Korean"), QStringLiteral("Arabic"), QStringLiteral("Russian"),
            QStringLiteral("German"), QStringLiteral("Kazakh"), QStringLiteral("Turkish"),
            QStringLiteral("Italian"), QStringLiteral("Spanish")};
}

} // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initCloudResources()
{
    // The tables ship in a static library's resources.
    Q_INIT_RESOURCE(cloud);
}

Trans::Trans(QObject *parent)
    : QTranslator(parent)
{
    initCloudResources();
}

void Trans::attach(QQmlContext *context, const QString &folder)
{
    m_context = context;
    if (context)
        context->setContextProperty(QStringLiteral("trans"), this);
    loadFolder(folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Trans") : folder);
    // Qt asks the translator installed last first, so these tables take precedence over
    // translators installed earlier.
    QCoreApplication::installTranslator(this);
}

bool Trans::load(QString &lang, QString filePath)
{
    lang.clear();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    file.close();
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (document.isNull())
        return false;
    const QJsonObject root = document.object();
    lang = root.value(QStringLiteral("lang")).toString();
    const QJsonArray entries = root.value(QStringLiteral("trans")).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject pair = entry.toObject();
        // Entries merge into the language's table: a key met again, in this file or a later one,
        // takes the newer value. A file without entries creates no table, though langLoaded is
        // still emitted.
        m_tables[lang].insert(pair.value(QStringLiteral("key")).toString(),
                              pair.value(QStringLiteral("value")).toString());
    }
    emit langLoaded(lang);
    return true;
}

void Trans::loadFolder(QString folder)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("language_*.json")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        QString lang;
        load(lang, info.absoluteFilePath());
    }
    // English must be completed before the names are collected, or a generated table would be
    // absent from m_languages.
    completeEnglish();
    orderLanguages();
    chooseCurrentLang();
    emit folderLoaded(folder);
}

void Trans::completeEnglish()
{
    if (m_tables.contains(kEnglish) || m_tables.isEmpty())
        return;
    QString source = m_tables.constBegin().key();
    for (const QString &name : preferredLanguages()) {
        if (m_tables.contains(name)) {
            source = name;
            break;
        }
    }
    // The keys are copied before operator[] adds the English table, since that insertion may
    // rehash m_tables. Each key then translates to itself.
    const QList<QString> keys = m_tables.value(source).keys();
    QHash<QString, QString> &english = m_tables[kEnglish];
    for (const QString &key : keys)
        english.insert(key, key);
}

void Trans::orderLanguages()
{
    QStringList ordered = m_tables.keys();
    const QStringList toFront = {kChinese, QStringLiteral("Korean"), QStringLiteral("Arabic"),
                                 QStringLiteral("Russian"), QStringLiteral("Kazakh"), QStringLiteral("Turkish"),
                                 QStringLiteral("Italian"), QStringLiteral("Spanish")};
    // Prepending reverses the list: with 简体中文, Korean and English loaded, the result is Korean,
    // 简体中文, English. Names outside toFront follow in hash order.
    for (const QString &name : toFront) {
        if (ordered.removeOne(name))
            ordered.prepend(name);
    }
    if (ordered != m_languages) {
        m_languages = ordered;
        emit languagesChanged(m_languages);
    }
}

void Trans::chooseCurrentLang()
{
    // English stays the choice when no preferred language has a table; without an English table,
    // lookups then fall back to the source text.
    QString chosen = kEnglish;
    for (const QString &name : preferredLanguages()) {
        if (m_tables.contains(name)) {
            chosen = name;
            break;
        }
    }
    if (chosen != m_currentLang) {
        m_currentLang = chosen;
        emit currentLangChanged(m_currentLang);
        retranslate();
    }
}

void Trans::setCurrentLang(QString currentLang)
{
    if (currentLang == m_currentLang)
        return;
    m_currentLang = currentLang;
    emit currentLangChanged(m_currentLang);
    retranslate();
}

void Trans::retranslate()
{
    // The QPointer is null before attach() and again once the context is destroyed, so a language
    // change is harmless at both times.
    if (m_context && m_context->engine())
        m_context->engine()->retranslate();
}

QString Trans::trans(QString source) const
{
    const auto table = m_tables.constFind(m_currentLang);
    if (table == m_tables.constEnd())
        return source;
    return table->value(source, source);
}

// Context, disambiguation and count are ignored, so a text gets the same translation wherever it
// appears.
QString Trans::translate(const char *, const char *sourceText, const char *, int) const
{
    // Only texts of the table are answered here; a null answer lets Qt ask the
    // widgets' compiled translation installed before this one.
    const auto table = m_tables.constFind(m_currentLang);
    if (table == m_tables.constEnd())
        return QString();
    const auto entry = table->constFind(QString::fromUtf8(sourceText));
    return entry == table->constEnd() ? QString() : *entry;
}
