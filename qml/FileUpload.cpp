/*
 * Turns a CSV list of designs into package files and a JSON summary, then uploads the packages on
 * request. buildFrom() reads the list, packs the SVG file named by each accepted row, stores the
 * package paths and emits the rows with their folder. sureUpload() works from those stored paths,
 * so it has nothing to send until a list has been built.
 */
#include "qml/FileUpload.h"

#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"
#include "svg/DesignPackage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Number, name and six category levels.
const int kFieldCount = 8;

// A row number names files beside the list: no folders, no way out of it.
bool plainFileName(const QString &number)
{
    return !number.isEmpty() && !number.contains(QLatin1Char('/')) && !number.contains(QLatin1Char('\\'))
        && !number.contains(QLatin1String("..")) && number != QLatin1String(".");
}

} // namespace

FileUpload::FileUpload(QObject *parent)
    : QObject(parent)
    , m_chooser([](const QString &title, const QString &filter) {
        // Links are left unresolved, so the SVG files are looked for beside the link that was
        // picked, not beside its target.
        return QFileDialog::getOpenFileName(nullptr, title, QString(), filter, nullptr, QFileDialog::DontResolveSymlinks);
    })
{
}

void FileUpload::setChooser(Chooser chooser)
{
    m_chooser = std::move(chooser);
}

void FileUpload::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}

int FileUpload::year() const
{
    qDebug() << "FileUpload::getYear";
    return m_year;
}

void FileUpload::setYear(int year)
{
    qDebug() << "FileUpload::setYear" << year;
    if (year == m_year)
        return;
    qDebug() << "emit yearChanged";
    m_year = year;
    emit yearChanged(m_year);
}

QString FileUpload::chooseCsv()
{
    // An empty chooser gives an empty path, which openFile() treats like a cancelled dialog.
    return m_chooser ? m_chooser(tr("Open File"), tr("csv(*.csv)")) : QString();
}

void FileUpload::openFile()
{
    const QString path = chooseCsv();
    if (path.isEmpty())
        return;
    buildFrom(path);
}

void FileUpload::buildFrom(const QString &csvPath)
{
    const QString folder = QFileInfo(csvPath).absolutePath();
    QFile csv(csvPath);
    QString text;
    // If the list cannot be opened, the text stays empty: no rows result, the stored packages are
    // cleared and the signal still goes out with "[]".
    if (csv.open(QIODevice::ReadOnly))
        text = DesignPackage::decodeText(csv.readAll());
    else
        qDebug() << "OPEN FILE FAILED";

    QStringList packages;
    QJsonArray rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Starts at 1 because the first line holds the column headings.
    for (int i = 1; lines.size() >= 2 && i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        qDebug() << fields.size();
        // Lines are split at every comma, with no quoting, so a name containing one makes nine
        // fields and the row is skipped. Blank lines fail the same count.
        if (fields.size() != kFieldCount || !plainFileName(fields[0]))
            continue;
        const QDir dir(folder);
        QFile svg(dir.filePath(fields[0] + QStringLiteral(".svg")));
        if (!QFileInfo(svg.fileName()).isFile() || !svg.open(QIODevice::ReadOnly))
            continue;
        const QString packagePath = dir.filePath(fields[0] + QStringLiteral(".pdb"));
        // Written whole or not at all; a row whose package is not written is left
        // out, so an older file of that name is never uploaded as this one.
        QSaveFile package(packagePath);
        if (!package.open(QIODevice::WriteOnly) || package.write(DesignPackage::write(svg.readAll())) < 0
            || !package.commit()) {
            qDebug() << "package not written:" << packagePath;
            continue;
        }
        packages << packagePath;
        QJsonObject row{{"number", fields[0]}, {"name", fields[1]}};
        for (int level = 1; level <= 6; ++level)
            row.insert(QStringLiteral("category%1").arg(level), fields[1 + level]);
        rows.append(row);
    }
    // Replaces the earlier list, so a later upload covers only the rows built here.
    m_packages = packages;
    m_sourceFolder = folder;
    emit cppSignalB(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)), folder);
}

void FileUpload::sureUpload()
{
    // The list is not emptied afterwards, so another call sends the same files again. Replies are
    // only logged.
    for (const QString &path : qAsConst(m_packages)) {
        HttpRequest::create(ObjectStorage::formUploadUrl())
            .success([](const QString &reply) { qDebug() << reply; })
            .uploadFile(path, ObjectStorage::designBucket());
    }
}

void FileUpload::openNewFile()
{
    chooseCsv();
}

void FileUpload::sendSignal()
{
}

void FileUpload::cppSlotA()
{
    qDebug() << "FileUpload::cppSlotA";
}

void FileUpload::cppSlotB(QString str, int value)
{
    qDebug() << "FileUpload::cppSlotB" << str << value;
}
