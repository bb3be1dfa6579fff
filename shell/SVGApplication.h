#pragma once

#include "app/DialogUserChooser.h"
#include "app/MainFrameHost.h"
#include "app/MessageBoxPrompter.h"
#include "app/PastePreview.h"
#include "dialogs/StandardDrawingDialogs.h"
#include "shell/ShellNestingDialogFactory.h"
#include "shell/ShellPlotDialogFactory.h"
#include "shell/ShellImageTraceDialogFactory.h"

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
class SVGApplication : public QApplication, public MainFrameHost
{
    Q_OBJECT
public:
    static constexpr int AdminId = 214;
    static constexpr int UserType = 1;
    static const char *const UpdaterProgram;

    SVGApplication(int &argc, char **argv);
    ~SVGApplication() override;

    static SVGApplication *instance();

    QString apiBaseUrl() const override;
    QString cmsListUrl() const override;
    QString token() const override;
    static int adminId() { return AdminId; }
    static int userType() { return UserType; }

    QString language() const override { return m_language; }
    void setLanguage(const QString &language) override;
    PastePreview &pastePreview() override { return m_pastePreview; }

    void checkUpdate();
    void fetchServerSettings();
    void pushServerSettings(int id, const QJsonObject &settings) override;

    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

    CMainFrame *mainWindow() const;
    void setMainWindow(CMainFrame *window) override;
    QWidget *createVideoWidget(QWidget *parent) override;

    // The path of the updater that an update reply starts, or empty when
    // none may be started for this address.
    QString updaterFor(const QString &url) const;

signals:
    void languageChanged();

private:
    void loadTranslators(const QString &language);
    void applyLocale(const QString &name);

    PastePreview m_pastePreview;
    // The dialogs above the canvas, installed for the life of the application.
    ShellNestingDialogFactory m_nestingDialogs{*this};
    ShellPlotDialogFactory m_plotDialogs;
    ShellImageTraceDialogFactory m_imageTraceDialogs;
    StandardDrawingDialogs m_drawingDialogs;
    DialogUserChooser m_userChooser;
    MessageBoxPrompter m_prompter;
    QString m_language;
    // The window may go before the application object (tests make several).
    QPointer<CMainFrame> m_mainWindow;
    QTranslator *m_qtTranslator = nullptr;
    QTranslator *m_translator = nullptr;
};
