#pragma once

#include <QMainWindow>

class QHBoxLayout;
class QNetworkAccessManager;
class QNetworkReply;
class QScrollArea;

// The window of video tutorials from the content service: one card per
// video in a row that scrolls sideways.
class VideoWidget : public QMainWindow
{
    Q_OBJECT
public:
    // The content service's list address and the login token; the key it
    // asks for is the setting "network/cms_api_key" ("quandrelo").
    VideoWidget(QWidget *parent, const QString &listUrl, const QString &token);

    QHBoxLayout *contentLayout() const { return m_contentLayout; }

public slots:
    void initData();
    void onNetworkReplyFinished(QNetworkReply *reply);

private:
    QString m_listUrl;
    QString m_token;
    QNetworkAccessManager *m_manager;
    QScrollArea *m_scrollArea;
    QHBoxLayout *m_contentLayout;
};
