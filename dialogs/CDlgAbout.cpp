/*
 * Builds a fixed-size about box whose support link depends on a setting. The constructor reads the
 * address and shows it as a rich-text link if it passes isWebAddress(); otherwise the caption and
 * link are hidden. A click on the link comes back through openUrl(), which applies the same test
 * before handing the address to the desktop.
 */
#include "dialogs/CDlgAbout.h"

#include "dialogs/DialogResources.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

const char *const CDlgAbout::SupportUrlKey = "about/support_url";

// The widgets are children of the dialog, which destroys them; deleting the form frees only the
// struct.
struct CDlgAbout::Form
{
    QPushButton *ButtonOK, *ButtonIcon;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UIAbout"));
        dialog->resize(501, 179);
        ButtonOK = new QPushButton(dialog);
        ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
        ButtonOK->setGeometry(370, 120, 101, 31);
        ButtonIcon = new QPushButton(dialog);
        ButtonIcon->setObjectName(QStringLiteral("ButtonIcon"));
        ButtonIcon->setGeometry(40, 40, 32, 32);
        ButtonIcon->setIcon(QIcon(QStringLiteral(":/images/windows32.png")));
        ButtonIcon->setIconSize(ButtonIcon->size());
        dialog->setWindowTitle(QCoreApplication::translate("UIAbout", "关于"));
        ButtonOK->setText(QCoreApplication::translate("UIAbout", "OK"));
    }
};

// Requires a host as well as the scheme, so a bare host name typed without "http" is refused, and
// so is a "file" address.
static bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

CDlgAbout::CDlgAbout(QWidget *parent) : QDialog(parent), ui(new Form)
{
    ensureDialogResources();
    ui->setupUi(this);
    m_title = new QLabel(tr("Dravo"), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setGeometry(100, 20, 200, 30);
    m_caption = new QLabel(tr("technical support:"), this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setGeometry(100, 50, 300, 50);
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("link"));
    m_link->setGeometry(100, 80, 300, 50);

    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    const QString address = settings->value(QString::fromLatin1(SupportUrlKey)).toString().trimmed();
    if (isWebAddress(QUrl(address))) {
        const QString escaped = address.toHtmlEscaped();
        m_link->setTextFormat(Qt::RichText);
        // arg() replaces both %1 markers with the same text. The escaping keeps a quote or an
        // ampersand in the address from ending the href attribute or being read as markup.
        m_link->setText(QStringLiteral("<a style=\"font-size:14pt\" href=\"%1\">%1</a>").arg(escaped));
    } else {
        m_caption->hide();
        m_link->hide();
    }
    connect(ui->ButtonOK, &QPushButton::clicked, this, &CDlgAbout::OnOK);
    // QLabel does not open external links by itself by default; it emits linkActivated, so the
    // click passes through openUrl().
    connect(m_link, &QLabel::linkActivated, this, &CDlgAbout::openUrl);
}

CDlgAbout::~CDlgAbout()
{
    delete ui;
}

void CDlgAbout::OnOK()
{
    accept();
}

void CDlgAbout::openUrl(const QString &url)
{
    const QUrl target(url);
    if (isWebAddress(target))
        QDesktopServices::openUrl(target);
}
