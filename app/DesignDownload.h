#pragma once

class CMainFrame;
class QString;

// Fetches a design of the account into a tab of the main window, and the
// album of pictures that comes with it.
class DesignDownload
{
public:
    explicit DesignDownload(CMainFrame &frame);

    // The album's addresses land in the window's albumUrls.
    void requestAlbum(const QString &address, bool reportFailure);
    // A design package, or plain SVG, opened in a tab; a body that holds no
    // shapes opens nothing and says so.
    void open(const QString &address, const QString &name, bool reportFailure, bool plainSvg);

private:
    CMainFrame &m_frame;
};
