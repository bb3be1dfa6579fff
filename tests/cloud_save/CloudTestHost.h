#pragma once

#include "app/MainFrameHost.h"
#include "app/PastePreview.h"
#include "cloud/BackendService.h"
#include "svg/context/CSVGContext.h"

// The application's part for a main window on the stand-in: its address and the token of the settings.
class CloudTestHost : public MainFrameHost
{
public:
    QString apiBaseUrl() const override { return BackendService::apiBaseUrl(); }
    QString cmsListUrl() const override { return QString(); }
    QString token() const override { return CSVGContext::instance().loginToken(); }
    QString language() const override { return QStringLiteral("en"); }
    void setLanguage(const QString &) override {}
    PastePreview &pastePreview() override { return preview; }
    void setMainWindow(CMainFrame *) override {}
    PastePreview preview;
};
