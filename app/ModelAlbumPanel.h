#pragma once

class CMainFrame;
class QJsonArray;
class QListWidget;
class QListWidgetItem;

// The main window's album dock: thumbnails of the design's pictures, loaded in
// the background into the window's picture cache, and the picture window
// opened on a double-clicked one.
class ModelAlbumPanel
{
public:
    explicit ModelAlbumPanel(CMainFrame &frame);

    void fill(const QJsonArray &urls);
    void showImages(QListWidget *list, QListWidgetItem *item);

private:
    CMainFrame &m_frame;
};
