#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

class QQmlContext;

// Text tables of the QML pages, one per language, read from
// "language_*.json" files; answers the qsTr lookups its current table holds
// and leaves the others to the next translator.
class Trans : public QTranslator
{
    Q_OBJECT
    Q_PROPERTY(QString currentLang READ currentLang WRITE setCurrentLang NOTIFY currentLangChanged)
    Q_PROPERTY(QStringList languages READ languages NOTIFY languagesChanged)
    Q_PROPERTY(QString transString READ transString NOTIFY transStringChanged)

public:
    explicit Trans(QObject *parent = nullptr);

    void attach(QQmlContext *context, const QString &folder);

    Q_INVOKABLE void loadFolder(QString folder);
    Q_INVOKABLE bool load(QString &lang, QString filePath);

    QString currentLang() const { return m_currentLang; }
    QStringList languages() const { return m_languages; }
    QString transString() const { return m_transString; }
    // Read-only view for checks of what was loaded.
    const QHash<QString, QHash<QString, QString>> &tables() const { return m_tables; }

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

public slots:
    QString trans(QString source) const;
    void setCurrentLang(QString currentLang);

signals:
    void currentLangChanged(QString currentLang);
    void languagesChanged(QStringList languages);
    void langLoaded(QString lang);
    void folderLoaded(QString folder);
    void transStringChanged();

private:
    void completeEnglish();
    void orderLanguages();
    void chooseCurrentLang();
    void retranslate();

    QString m_currentLang;
    QHash<QString, QHash<QString, QString>> m_tables;
    QStringList m_languages;
    QString m_transString;
    QPointer<QQmlContext> m_context;
};
