#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The about box: icon, the program's title, and the support site's link when
// one is set ("about/support_url"; empty by default, so no link line).
class CDlgAbout : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgAbout(QWidget *parent = nullptr);
    ~CDlgAbout() override;

    static const char *const SupportUrlKey;
    QLabel *linkLabel() const { return m_link; }

public slots:
    void OnOK();
    // Opens only http and https addresses.
    void openUrl(const QString &url);

private:
    struct Form;
    Form *ui;
    QLabel *m_title = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_link = nullptr;
};
