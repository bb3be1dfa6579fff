#pragma once

#include <QString>

class CMainFrame;
class QJsonObject;
class PastePreview;
class QWidget;

// What the main window asks of the application object: the back end's
// coordinates, the login token, the language and the application-wide paste
// preview. The application object implements it and hands itself to the
// window's constructor; tests pass a small one of their own.
class MainFrameHost
{
public:
    virtual ~MainFrameHost() = default;

    virtual QString apiBaseUrl() const = 0;
    virtual QString cmsListUrl() const = 0;
    virtual QString token() const = 0;

    // The current language name in lower case ("zh_cn", "en", ...).
    virtual QString language() const = 0;
    virtual void setLanguage(const QString &language) = 0;

    virtual PastePreview &pastePreview() = 0;

    // The window registers itself here once it is built.
    virtual void setMainWindow(CMainFrame *window) = 0;

    // Sends the settings object to the back end under the settings record id.
    virtual void pushServerSettings(int id, const QJsonObject &settings) { (void)id; (void)settings; }
    virtual int settingsRecordId() const { return 214; }

    // The tutorial list window; none where the front end does not provide one.
    virtual QWidget *createVideoWidget(QWidget *parent) { (void)parent; return nullptr; }
};
