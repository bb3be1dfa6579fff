#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Opens a drawing that another account shared: share code and password go to
// the back end, and a found design's kind, address and name go out by sendData.
// One request at a time; only http(s) addresses are handed on.
class OpenMyshare : public QDialog
{
    Q_OBJECT
public:
    explicit OpenMyshare(QWidget *parent = nullptr);

public slots:
    void openShare();
    void closeShare();

signals:
    void sendData(int type, QString url, QString name);

private:
    void handleReply(const QString &body);

    QLineEdit *m_shareCode = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_confirm = nullptr;
    bool m_pending = false;
};
