#pragma once

#include <QDialog>
#include <QGraphicsScene>
#include <QPen>

#include <functional>

class QComboBox;
class QJsonObject;
class QTabWidget;

// The preferences dialog: loads the settings store's values and the settings
// file's groups into its pages and writes them back on OK. The back end's part
// goes out through the pusher and becomes the store's user settings at once.
class DialogSettings : public QDialog
{
    Q_OBJECT
public:
    using Pusher = std::function<void(int id, const QJsonObject &settings)>;
    DialogSettings(int recordId, Pusher pusher, std::function<void(const QString &)> setLanguage,
                   QWidget *parent = nullptr);

    // Keys whose values "Print All Settings" never shows.
    static bool isSecretKey(const QString &key);

signals:
    void toggleCutoutBoxes(bool on);

public slots:
    void do_refreshSerialList();
    void do_drawDemoView();
    void do_updatePens();
    void do_saveAndClose();
    void do_settingsClear();
    void do_settingsPrint();
    void do_writeLineEditSerialPort();
    void handle_unitsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void load();
    template <typename T> T *field(const char *name) const { return findChild<T *>(QLatin1String(name)); }

    Pusher m_pusher;
    QTabWidget *m_tabs = nullptr;
    QGraphicsScene m_downScene;
    QGraphicsScene m_upScene;
    QPen m_downPen;
    QPen m_upPen;
    bool m_cutoutBoxesAtStart = false;
};
