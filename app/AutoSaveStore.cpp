/*
 * Keeps the enciphered copies as files in one folder and reads them back. Writing needs a path,
 * which newCopyPath builds from the percent-encoded name, "~" and random hex digits; nameOfCopy
 * undoes the encoding. Reading lists the folder, keeps the files whose names have that form and
 * runs the same cipher over them again. The shared state is the installed cipher, so installCipher
 * has to come before any write or read: without it writeCopy returns false and readCopies an empty
 * list.
 */
#include "app/AutoSaveStore.h"

#include "app/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

AutoSaveStore::Cipher &installedCipher()
{
    // Built on first use, so installing a cipher does not depend on the order in which other
    // statics are set up.
    static AutoSaveStore::Cipher cipher;
    return cipher;
}

const QLatin1Char kSuffixMark('~');
// File names stay well below the usual 255-byte limit.
constexpr int kMaxEncodedName = 180;

QByteArray encodedName(const QString &name)
{
    // Letters, digits, "-", "_" and blanks stay readable; everything else,
    // "." and "~" included, is percent-encoded: no name can be "..", hold a
    // folder separator or be mistaken for the suffix.
    QString cut = name;
    // "a.b~c" becomes "a%2Eb%7Ec".
    QByteArray encoded = QUrl::toPercentEncoding(cut, " ", ".~");
    while (encoded.size() > kMaxEncodedName && !cut.isEmpty()) {
        // Shortens the name, not the encoded bytes, so no "%XX" is cut in half. A Chinese
        // character usually takes nine encoded bytes, so twenty of them just fit into 180.
        cut.chop(1);
        encoded = QUrl::toPercentEncoding(cut, " ", ".~");
    }
    return encoded;
}

} // namespace

void AutoSaveStore::installCipher(Cipher cipher)
{
    installedCipher() = std::move(cipher);
}

bool AutoSaveStore::hasCipher()
{
    return static_cast<bool>(installedCipher());
}

QString AutoSaveStore::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/autosave");
}

QString AutoSaveStore::newCopyPath(const QString &name)
{
    const QString base = folder() + QLatin1Char('/') + QString::fromLatin1(encodedName(name)) + kSuffixMark;
    for (;;) {
        // The mask keeps 48 bits, at most twelve lowercase hex digits, the form readCopies looks
        // for.
        const QString path =
            base + QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 16);
        if (!QFileInfo::exists(path))
            return path;
    }
}

QString AutoSaveStore::nameOfCopy(const QString &fileName)
{
    // Without a mark the whole file name is decoded.
    const int mark = fileName.lastIndexOf(kSuffixMark);
    return QUrl::fromPercentEncoding(fileName.left(mark < 0 ? fileName.size() : mark).toLatin1());
}

AutoSaveStore::Cipher AutoSaveStore::cipher()
{
    return installedCipher();
}

bool AutoSaveStore::writeCopy(const QString &path, const QByteArray &text)
{
    return writeCopy(path, text, installedCipher(), folder());
}

bool AutoSaveStore::writeCopy(const QString &path, const QByteArray &text, const Cipher &cipher, const QString &folder)
{
    if (!cipher)
        return false;
    QDir().mkpath(folder);
    return writeFileSafely(path, cipher(text));
}

bool AutoSaveStore::isSvgText(const QByteArray &text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        // The first element decides, whatever follows it. Text that is empty or breaks off before
        // any element ends the loop and gives false.
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name() == QLatin1String("svg");
    }
    return false;
}

QList<AutoSaveStore::Copy> AutoSaveStore::readCopies(const QStringList &excluded)
{
    QList<Copy> copies;
    if (!hasCipher())
        return copies;
    QDir dir(folder());
    if (!dir.exists())
        return copies;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString path = info.absoluteFilePath();
        if (excluded.contains(path))
            continue;
        // Only "<name>~<hex>": a write cut short leaves "<copy>.<random>" beside it.
        static const QRegularExpression copyName(QStringLiteral("^[^~]*~[0-9a-f]+$"));
        if (!copyName.match(info.fileName()).hasMatch())
            continue;
        Copy copy;
        copy.path = path;
        copy.name = nameOfCopy(info.fileName());
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            copy.text = installedCipher()(file.readAll());
            // A file that can't be opened or doesn't decipher to SVG is still listed, with usable
            // false, so the caller learns of it.
            copy.usable = file.error() == QFileDevice::NoError && isSvgText(copy.text);
        }
        copies << copy;
    }
    return copies;
}
