#pragma once

#include <QByteArray>
#include <QDialog>
#include <QJsonObject>
#include <QTimer>

#include "nesting/online/OnlineNesterJob.h"

class InternetNester;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class Worker;
struct NestingServiceOptions;

// "Super Nesting": runs one job on the online nesting service, lists the
// user's jobs with their progress, previews and picks up the result.
class OnlineNesterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OnlineNesterDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OnlineNesterDialog() override;

    void initService();
    // The same with client options (deadlines, key agreement) for tests.
    void initService(const NestingServiceOptions &options);
    void setRequest(const QJsonObject &request);
    void setSubmitPending(bool pending);
    void setJobTime(int seconds) { m_jobTime = seconds; }
    // Logs in; shows the dialog and starts polling on success, else rejects.
    QString start();
    // The placed drawing of the own job, once picked up.
    QByteArray result() const { return m_result; }
    OnlineNesterJob request() const { return m_request; }
    // The texts the service's error codes and messages are shown as.
    static QString serviceErrorText(const QString &message);
    static QString errorText(const OnlineNesterJob &job);
    static QString formatEstimatedStart(const QString &text);
    int pollInterval() const { return m_timer.interval(); }

public slots:
    void resetTableData(QByteArray data);
    void on_btnSubmit_clicked();
    void on_btnTop_clicked();
    void on_btnUp_clicked();
    void on_btnDown_clicked();
    void on_btnBottom_clicked();
    void on_btnPickup_clicked();
    void on_btnRemove_clicked();
    void on_tabOnline_itemClicked(QTableWidgetItem *item);
    bool login();
    void updateJobList();
    void onJobListReady();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void addJobRow(const OnlineNesterJob &job);
    void updateJobRow(int row, const OnlineNesterJob &job);
    void showPreview(const QString &jobId);
    OnlineNesterJob jobAt(int row) const;
    bool selectedJob(OnlineNesterJob &job) const;
    void moveSelected(int step, const char *label);
    int baseInterval() const;
    void fail(const QString &text);

    QTableWidget *m_table = nullptr;
    QLabel *m_preview = nullptr;
    QSplitter *m_splitter = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_btnSubmit = nullptr;
    QPushButton *m_btnTop = nullptr;
    QPushButton *m_btnUp = nullptr;
    QPushButton *m_btnDown = nullptr;
    QPushButton *m_btnBottom = nullptr;
    QPushButton *m_btnPickup = nullptr;
    QPushButton *m_btnRemove = nullptr;

    InternetNester *m_client = nullptr;
    Worker *m_worker = nullptr;
    QTimer m_timer;
    bool m_submitPending = false;
    QString m_account;
    QString m_password;
    QString m_share;
    OnlineNesterJob m_request;
    OnlineNesterJob m_previewJob;
    QByteArray m_previewReply;
    int m_jobTime = 180;
    QByteArray m_result;
};
