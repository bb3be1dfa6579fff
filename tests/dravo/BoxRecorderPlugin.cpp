// Loaded into the program under test through QT_QPA_GENERIC_PLUGINS: writes
// every message box that opens to the file named by DRAVO_TEST_BOX_LOG
// ("title|text" a line) and closes it, so that start-up runs unattended.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

class BoxRecorder : public QObject
{
public:
    BoxRecorder()
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxRecorder::scan);
        m_timer.start(50);
    }

private:
    void scan()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            QFile file(qEnvironmentVariable("DRAVO_TEST_BOX_LOG"));
            if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                file.write((box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('\n')).toUtf8());
                file.close();
            }
            // DRAVO_TEST_BOX_PRESS names a button to press where a box has one.
            QAbstractButton *press = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (!qEnvironmentVariableIsEmpty("DRAVO_TEST_BOX_PRESS")
                    && button->text() == qEnvironmentVariable("DRAVO_TEST_BOX_PRESS"))
                    press = button;
            }
            if (press)
                press->click();
            else
                box->done(0);
        }
    }

    QTimer m_timer;
};

class BoxRecorderPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "boxrecorder.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        return key == QLatin1String("dravoboxrecorder") ? new BoxRecorder : nullptr;
    }
};

#include "BoxRecorderPlugin.moc"
