#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The enciphered copies of unsaved drawings in the folder "autosave" of the
// local data location. Each canvas writes its own file: the design name,
// percent-encoded so that no name reaches outside the folder, then "~" and a
// random suffix, so that equal names never share a copy. A copy replaces the
// previous one by a rename, so a write cut short leaves the previous copy.
class AutoSaveStore
{
public:
    // The cipher turns plain text into the stored bytes and back (one
    // operation both ways). The application installs the program's own;
    // without one nothing is written and nothing is offered. Copies are
    // enciphered on a worker thread: the cipher must not read settings.
    using Cipher = std::function<QByteArray(const QByteArray &)>;
    static void installCipher(Cipher cipher);
    static bool hasCipher();
    static Cipher cipher();

    static QString folder();
    // A new, unused file path for a copy of the drawing named name.
    static QString newCopyPath(const QString &name);
    // The design name a copy's file name stands for.
    static QString nameOfCopy(const QString &fileName);
    // Enciphers text and replaces the copy at path; false when nothing was written.
    static bool writeCopy(const QString &path, const QByteArray &text);
    // The same with the cipher and the folder taken beforehand: for any thread.
    static bool writeCopy(const QString &path, const QByteArray &text, const Cipher &cipher, const QString &folder);

    struct Copy
    {
        QString path;
        QString name;
        QByteArray text;
        // Read and deciphered to an SVG document.
        bool usable = false;
    };
    // Every copy in the folder but the excluded paths, in file-name order.
    static QList<Copy> readCopies(const QStringList &excluded);

    // True when text starts, after an optional declaration and comments, with an svg element.
    static bool isSvgText(const QByteArray &text);
};
