/*
 * Sets up what the whole program shares: names and settings format, dialog factories, the cipher
 * for automatic copies, and the language with its locale and translators. Requests to the back end
 * are built with HttpRequest and finish in handlers, which read the reply through parseObject().
 * Messages from anywhere in the program end in messageHandler(), including the exceptions that
 * notify() catches. The constructor's order matters, as the stored language can be read only once
 * the settings know their names and format.
 */
#include "shell/SVGApplication.h"

#include "app/AutoSaveStore.h"
#include "app/CMainFrame.h"
#include "app/NestingDialogFactory.h"
#include "app/PlotDialogFactory.h"
#include "app/ImageTraceDialogFactory.h"
#include "cloud/BackendService.h"
#include "cloud/HttpRequest.h"
#include "cloud/LoginTokenStore.h"
#include "nesting/online/BlowfishCtr.h"
#include "svg/context/CSVGContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>
#include <QUrl>

#include <exception>

const char *const SVGApplication::UpdaterProgram = "ZtUpdate";

namespace {

QString translationsFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("translations"));
}

QString storedLanguage()
{
    // Falls back to the system locale, such as "de_DE", when no language is stored.
    return QSettings().value(QStringLiteral("lang"), QLocale::system().name()).toString();
}

// Bad JSON and JSON that is not an object both give an empty object. Callers test isEmpty(), so a
// reply of "{}" counts as unusable too.
QJsonObject parseObject(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject();
    return document.object();
}

} // namespace

SVGApplication::SVGApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setWindowIcon(QIcon(QStringLiteral(":/images/Dravo.ico")));
    qInstallMessageHandler(&SVGApplication::messageHandler);
    // QSettings() finds its file by these names and the default format, so they must be set before
    // storedLanguage() is called below.
    setApplicationName(QStringLiteral("BRIVANTO"));
    setOrganizationName(QStringLiteral("BRIVANTO"));
    setApplicationVersion(QStringLiteral("6.5.3"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // These factories and prompters are members handed out by address, so they must be withdrawn
    // before they die; the destructor does that.
    NestingDialogFactory::install(&m_nestingDialogs);
    PlotDialogFactory::install(&m_plotDialogs);
    ImageTraceDialogFactory::install(&m_imageTraceDialogs);
    DrawingDialogFactory::install(&m_drawingDialogs);
    UserChooser::install(&m_userChooser);
    WarningPrompter::install(&m_prompter);
    // Copies of unsaved drawings are enciphered with the local text key, read here
    // once: the copies are enciphered on a worker thread.
    AutoSaveStore::installCipher([key = CSVGContext::instance().localCipherKey()](const QByteArray &data) {
        return BlowfishCtr::crypt(data, key);
    });

    const QString name = storedLanguage();
    applyLocale(name);
    loadTranslators(name);
    emit languageChanged();
    // The update check of a start is the log-in page's, which asks the user.
}

// Members die after this body, so a registration that still points to one is withdrawn here. One
// that was replaced in the meantime is left alone.
SVGApplication::~SVGApplication()
{
    if (NestingDialogFactory::current() == &m_nestingDialogs)
        NestingDialogFactory::install(nullptr);
    if (PlotDialogFactory::current() == &m_plotDialogs)
        PlotDialogFactory::install(nullptr);
    if (ImageTraceDialogFactory::current() == &m_imageTraceDialogs)
        ImageTraceDialogFactory::install(nullptr);
    if (DrawingDialogFactory::current() == &m_drawingDialogs)
        DrawingDialogFactory::install(nullptr);
    if (&UserChooser::current() == &m_userChooser)
        UserChooser::install(nullptr);
    if (&WarningPrompter::current() == &m_prompter)
        WarningPrompter::install(nullptr);
    delete m_translator;
    delete m_qtTranslator;
}

// Null when there is no application object or it is of another class.
SVGApplication *SVGApplication::instance()
{
    return qobject_cast<SVGApplication *>(QCoreApplication::instance());
}

QString SVGApplication::apiBaseUrl() const
{
    return BackendService::apiBaseUrl();
}

QString SVGApplication::cmsListUrl() const
{
    // "api/" is removed before the new path is added, because that path holds one itself:
    // "host/api/" becomes "host/addons/cms/api/arclist".
    QString url = apiBaseUrl();
    url.remove(QStringLiteral("api/"), Qt::CaseSensitive);
    return url + QStringLiteral("addons/cms/api/arclist");
}

QString SVGApplication::token() const
{
    return LoginTokenStore::instance().token();
}

// Numbers are written and read without thousands separators: in English 1234.5 is written
// "1234.5", and "1,234" is refused instead of read as 1234. This reaches QLocale objects that are
// default-constructed from now on.
void SVGApplication::applyLocale(const QString &name)
{
    QLocale locale(name);
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(locale);
}

// An empty language goes back to the stored one; the choice is not written to the settings here.
// The signal comes last, when locale and translators are both in place.
void SVGApplication::setLanguage(const QString &language)
{
    const QString name = language.isEmpty() ? storedLanguage() : language;
    applyLocale(name);
    loadTranslators(name);
    emit languageChanged();
}

void SVGApplication::loadTranslators(const QString &language)
{
    QString name = language.isEmpty() ? QLocale::system().name() : language;
    // Brings two other spellings of Chinese to one name. Lower-casing then gives the file name:
    // "Chinese" becomes "zh_CN" and then "zh_cn", with "qt_zh_cn" for Qt's own texts.
    if (name == QLatin1String("Chinese") || name == QLatin1String("zh-cn"))
        name = QStringLiteral("zh_CN");
    m_language = name.toLower();

    const QString folder = translationsFolder();
    if (m_qtTranslator)
        removeTranslator(m_qtTranslator);
    if (m_translator)
        removeTranslator(m_translator);

    // Qt's texts are installed before the program's: Qt asks the last installed translator first,
    // so the program's wording wins where both have one.
    delete m_qtTranslator;
    m_qtTranslator = new QTranslator;
    if (m_qtTranslator->load(QStringLiteral("qt_") + m_language, folder)) {
        installTranslator(m_qtTranslator);
    } else {
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }

    delete m_translator;
    m_translator = new QTranslator;
    if (m_translator->load(m_language, folder)) {
        installTranslator(m_translator);
    } else {
        // Null stands for "nothing installed", which the next call and the destructor rely on.
        delete m_translator;
        m_translator = nullptr;
        if (!language.isEmpty())
            qDebug() << "Cannot load translator for" << language;
    }
}

// Gives the updater's full path, or an empty string when the address or the program is refused.
QString SVGApplication::updaterFor(const QString &url) const
{
    // The reply names what to download; only an address on the back end's
    // own host is handed on, and only to an updater that is really there.
    const QUrl target(url, QUrl::StrictMode);
    const QUrl api(apiBaseUrl());
    // The scheme must equal the back end's too: with an https back end, an http address is refused
    // even on the same host.
    if (!target.isValid() || target.host().isEmpty() || (target.scheme() != QLatin1String("https") && target.scheme() != QLatin1String("http"))
        || target.scheme() != api.scheme() || target.host().compare(api.host(), Qt::CaseInsensitive) != 0)
        return QString();
    const QFileInfo updater(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(UpdaterProgram)));
    if (!updater.isFile() || !updater.isExecutable())
        return QString();
    return updater.absoluteFilePath();
}

// The work after the request happens in its success handler; there is no handler for a failed
// request, so that passes without a message here.
void SVGApplication::checkUpdate()
{
    HttpRequest::create(apiBaseUrl() + QStringLiteral("common/checkUpdate"))
        .param(QStringLiteral("_version"), applicationVersion())
        .param(QStringLiteral("_id"), AdminId)
        .success([this](const QString &text) {
            const QJsonObject reply = parseObject(text);
            // toInt() gives 0 for a missing code or one sent as text, so only the number 1 counts
            // as an offer.
            if (reply.isEmpty() || reply.value(QStringLiteral("code")).toInt() != 1)
                return;
            const QString url = reply.value(QStringLiteral("url")).toString();
            if (url.isEmpty())
                return;
            const QString updater = updaterFor(url);
            if (updater.isEmpty()) {
                qDebug().noquote() << "Update offered, but no updater may start for" << QUrl(url).host();
                return;
            }
            // Detached, so the updater runs on when this program ends. The arguments are separate
            // list entries, so spaces in a path need no quoting.
            QProcess::startDetached(updater, {applicationName(), applicationFilePath(), applicationVersion(), url,
                                              QStringLiteral("zh_cn")});
        })
        .post();
}

// Waits for the reply while events are still handled: exec() runs until one of the handlers closes
// the dialog, and only then is a failure shown.
void SVGApplication::fetchServerSettings()
{
    QProgressDialog dialog(activeWindow());
    dialog.setRange(0, 100);
    // Leaves the ending to the handlers: the dialog neither closes nor resets by itself and has no
    // Cancel button.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setCancelButton(nullptr);
    dialog.setLabelText(QString());
    // The dialog exists only while this call runs; a late reply must not reach it.
    QPointer<QProgressDialog> guard(&dialog);
    // Shared with the fail handler, which can run after this method has returned if Escape ended
    // the wait; a plain local would be gone by then.
    auto failed = std::make_shared<bool>(false);

    HttpRequest::create(apiBaseUrl() + QStringLiteral("common/getSettingConfigbyid"))
        .param(QStringLiteral("id"), AdminId)
        .success([guard](const QString &text) {
            // An unusable reply leaves the present settings as they are but still closes the
            // dialog. A late one is still stored, as this part does not need the dialog.
            const QJsonObject settings = parseObject(text);
            if (!settings.isEmpty())
                CSVGContext::instance().setUserSettings(settings);
            if (guard)
                guard->done(0);
        })
        .fail([guard, failed](const QString &, int) {
            *failed = true;
            if (guard)
                guard->done(0);
        })
        .post();
    dialog.exec();

    // A failed fetch must not leave a wait that only Escape ends; start-up
    // goes on with the built-in defaults.
    if (*failed)
        QMessageBox::about(m_mainWindow.data(), tr("Warning"), tr("Network Error"));
}

void SVGApplication::pushServerSettings(int id, const QJsonObject &settings)
{
    // The shop's record is shared by every installation, so the back end
    // takes it only from a signed-in account of that shop.
    HttpRequest::create(apiBaseUrl() + QStringLiteral("common/setSettingConfigbyid"))
        .header(QStringLiteral("token"), token())
        .param(QStringLiteral("id"), id)
        .param(QStringLiteral("content"), QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Indented)))
        .success([](const QString &text) {
            const QJsonObject reply = parseObject(text);
            if (reply.isEmpty())
                return;
            const QJsonValue code = reply.value(QStringLiteral("code"));
            // Success stays silent. The code must be a JSON number: "1" sent as text shows the
            // reply's message like a refusal.
            if (code.isDouble() && code.toDouble() == 1)
                return;
            QMessageBox::warning(activeWindow(), tr("Warring"), reply.value(QStringLiteral("msg")).toString());
        })
        .post();
}

// Replaces Qt's own output, so messages go only to the day's log file and are dropped when its
// folder does not exist or the file cannot be opened.
void SVGApplication::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QString pattern;
    switch (type) {
    case QtDebugMsg:
        pattern = QStringLiteral("%1 Debug: %2 (%3:%4, %5)");
        break;
    case QtWarningMsg:
        pattern = QStringLiteral("%1 Warning: %2 (%3:%4, %5)");
        break;
    case QtCriticalMsg:
        pattern = QStringLiteral("%1 Critical: %2 (%3:%4, %5)");
        break;
    case QtFatalMsg:
        pattern = QStringLiteral("%1 Fatal: %2 (%3:%4, %5)");
        break;
    default:
        break;
    }
    QString line;
    // All arguments go in with one call, so a "%3" inside the message stays as it is and is not
    // filled with the file name. A null file or function becomes empty text.
    if (!pattern.isEmpty())
        line = pattern.arg(QDateTime::currentDateTime().toString(Qt::TextDate), message,
                           QString::fromLatin1(context.file), QString::number(context.line),
                           QString::fromLatin1(context.function));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QFileInfo(folder).isDir())
        return;
    // Opened for each message and closed on return, so a fatal message is written out before Qt
    // aborts.
    QFile file(QDir(folder).filePath(QDate::currentDate().toString(Qt::TextDate) + QStringLiteral(".log")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream << line << '\n';
}

// Events are delivered through here, so an exception from a handler is logged and stops at this
// point; Qt's event loop is not built to let one pass. The event then counts as not handled.
bool SVGApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        qDebug() << error.what();
    } catch (...) {
        qDebug() << "There seems to be something abnormal.";
    }
    return false;
}

CMainFrame *SVGApplication::mainWindow() const
{
    return m_mainWindow.data();
}

void SVGApplication::setMainWindow(CMainFrame *window)
{
    // Kept without ownership; the destructor does not delete the window.
    m_mainWindow = window;
}
