#pragma once

#include <QString>

class CMainFrame;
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

    // The tutorial list window; none where the front end does not provide one.
    virtual QWidget *createVideoWidget(QWidget *parent) { (void)parent; return nullptr; }
};
