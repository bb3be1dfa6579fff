#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Published to the pages as "fileupload": turns a CSV list of vehicle
// templates, one SVG drawing per row, into design packages and a JSON
// description of the rows, and uploads the packages to object storage.
class FileUpload : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY yearChanged)

public:
    // Asks for a file: (title, filter) -> path, empty when none was chosen.
    using Chooser = std::function<QString(const QString &title, const QString &filter)>;

    explicit FileUpload(QObject *parent = nullptr);

    // Tests and embedders answer the file dialog themselves.
    void setChooser(Chooser chooser);

    QString name() const { return m_name; }
    void setName(const QString &name);
    int year() const;
    void setYear(int year);

    QStringList packages() const { return m_packages; }
    QString sourceFolder() const { return m_sourceFolder; }

    Q_INVOKABLE void openFile();
    Q_INVOKABLE void sureUpload();
    Q_INVOKABLE void openNewFile();
    Q_INVOKABLE void sendSignal();

    // Builds the packages of a CSV list (what openFile does after the dialog)
    // and emits cppSignalB.
    void buildFrom(const QString &csvPath);

public slots:
    void cppSlotA();
    void cppSlotB(QString str, int value);

signals:
    void cppSignalA();
    void cppSignalB(QString str, QString path);
    void fileChange(int num);
    void nameChanged(QString name);
    void yearChanged(int year);

private:
    QString chooseCsv();

    Chooser m_chooser;
    QStringList m_packages;
    QString m_sourceFolder;
    QString m_name = QStringLiteral("none");
    int m_year = 0;
};
