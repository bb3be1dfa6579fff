#pragma once

#include "edit/EditTestSupport.h"

#include "app/CMainFrame.h"
#include "app/MainFrameHost.h"
#include "app/PastePreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// The application object's part that the main window asks for.
class TestHost : public MainFrameHost
{
public:
    QString apiBaseUrl() const override { return baseUrl; }
    QString cmsListUrl() const override
    {
        return QString(baseUrl).remove(QStringLiteral("api/")) + QStringLiteral("addons/cms/api/arclist");
    }
    QString token() const override { return loginToken; }
    QString language() const override { return currentLanguage; }
    void setLanguage(const QString &language) override { currentLanguage = language; }
    PastePreview &pastePreview() override { return preview; }
    void setMainWindow(CMainFrame *window) override { mainWindow = window; }
    QWidget *createVideoWidget(QWidget *parent) override
    {
        ++videoWidgetsCreated;
        return new QWidget(parent, Qt::Window);
    }

    QString baseUrl = QStringLiteral("http://127.0.0.1:9/api/");
    QString loginToken;
    QString currentLanguage = QStringLiteral("en");
    PastePreview preview;
    CMainFrame *mainWindow = nullptr;
    int videoWidgetsCreated = 0;
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Answers the modal message boxes that the code under test opens: each time one
// shows, records its title and text and presses the button with the next
// answer's text.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QStringList answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start();
    }
    QStringList seen;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        seen << box->windowTitle() + QStringLiteral(": ") + box->text();
        const QString wanted = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        for (QAbstractButton *button : box->buttons()) {
            if (wanted.isEmpty() || button->text() == wanted) {
                button->click();
                return;
            }
        }
    }

    QStringList m_answers;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

// One main window per test, built on a host of the test.
class MainFrameFixture : public ::testing::Test
{
protected:
    void SetUp() override { frame = new CMainFrame(host); }
    void TearDown() override { delete frame; }

    TestHost host;
    CMainFrame *frame = nullptr;
};
