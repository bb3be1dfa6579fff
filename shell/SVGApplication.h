#pragma once

#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QString>

class CMainFrame;
class QTranslator;
class QWidget;

// The program's application object and its process-wide service: identity,
// settings format, language and translators, the log file, and the back
// end's coordinates.
class SVGApplication : public QApplication
{
    Q_OBJECT
public:
    static constexpr int AdminId = 214;
    static constexpr int UserType = 1;
    static const char *const UpdaterProgram;

    SVGApplication(int &argc, char **argv);
    ~SVGApplication() override;

    static SVGApplication *instance();

    static QString apiBaseUrl();
    static QString cmsListUrl();
    static QString token();
    static int adminId() { return AdminId; }
    static int userType() { return UserType; }

    QString language() const { return m_language; }
    void setLanguage(const QString &language);

    void checkUpdate();
    void fetchServerSettings();
    void pushServerSettings(int id, const QJsonObject &settings);

    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

    CMainFrame *mainWindow() const { return m_mainWindow; }
    void setMainWindow(CMainFrame *window, QWidget *asWidget);

    // The path of the updater that an update reply starts, or empty when
    // none may be started for this address.
    static QString updaterFor(const QString &url);

signals:
    void languageChanged();

private:
    void loadTranslators(const QString &language);
    void applyLocale(const QString &name);

    QString m_language;
    CMainFrame *m_mainWindow = nullptr;
    QPointer<QWidget> m_mainWindowWidget;
    QTranslator *m_qtTranslator = nullptr;
    QTranslator *m_translator = nullptr;
};
