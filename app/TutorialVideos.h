#pragma once

class CMainFrame;
class QString;

// The tutorial videos of the article list: one video opens in the browser,
// several in the window's video list.
class TutorialVideos
{
public:
    // The article-list key of the video list; a setting whose default is the build's key.
    static const char *const CmsApiKeyKey;
    static const char *const DefaultCmsApiKey;

    explicit TutorialVideos(CMainFrame &frame);

    void request();
    void show(const QString &body);

private:
    CMainFrame &m_frame;
};
