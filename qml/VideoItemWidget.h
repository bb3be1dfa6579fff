#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;

// One tutorial card: thumbnail and title; a left click opens the video's page.
class VideoItemWidget : public QWidget
{
    Q_OBJECT
public:
    VideoItemWidget(const QString &imageUrl, const QString &title, const QString &link, QWidget *parent = nullptr);

    QString link() const { return m_link; }
    QLabel *thumbnailLabel() const { return m_thumbnail; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_link;
    QLabel *m_thumbnail;
    QLabel *m_title;
    QNetworkAccessManager *m_manager;
};
