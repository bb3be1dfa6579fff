/*
 * Gives window tests a fixture that swaps process-wide state (application name, autosave cipher,
 * installed chooser) and clears the prompter's messages before the base fixture's own set-up.
 * TearDown lets the base finish first, then takes these settings away again. Test bodies use the
 * helpers to change the current drawing and to read or write files on disk.
 */
#pragma once

#include "WindowTestSupport.h"

#include "app/AutoSaveStore.h"
#include "app/CSVGView.h"
#include "support/ScriptedChooser.h"
#include "nesting/online/BlowfishCtr.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>


// A main window whose local data folder is private to the test and whose
// autosave copies are enciphered as the program does.
class FileFixture : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        m_appName = QCoreApplication::applicationName();
        // The suffix is a random 32-bit number as eight zero-padded hex digits, so 42 gives
        // "files-test-0000002a" and two runs hardly ever share a name.
        QCoreApplication::setApplicationName(
            QStringLiteral("files-test-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        AutoSaveStore::installCipher([key = CSVGContext::instance().localCipherKey()](const QByteArray &data) {
            return BlowfishCtr::crypt(data, key);
        });
        UserChooser::install(&chooser);
        EditTestEnvironment::prompter.messages.clear();
        MainFrameFixture::SetUp();
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Must come before the old name is restored, while the folder looked up is still the
        // test's own.
        QDir(AutoSaveStore::folder()).removeRecursively();
        UserChooser::install(nullptr);
        AutoSaveStore::installCipher(nullptr);
        QCoreApplication::setApplicationName(m_appName);
    }

    CSVGView *view() const { return frame->currentView; }
    // Makes the current drawing modified by adding a rectangle.
    void draw(CSVGView *v, int x = 10)
    {
        v->document().insertSvgFragment(
            QStringLiteral("<rect x=\"%1\" y=\"20\" width=\"30\" height=\"40\" fill=\"none\" stroke=\"#000\"/>").arg(x));
        v->document().setModified(true);
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ScriptedChooser chooser;
    QTemporaryDir dir;
    QString m_appName;
};
