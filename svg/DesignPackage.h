#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The design library's batch formats. Design packages (".pdb"): ten random
// letters, the Base64 text of the SVG document and a line feed; the main
// window's package writer and the editor's reader share this format. The CSV
// table of designs: a header line, then one design per line, fields by ",".
namespace DesignPackage {

// The setting naming the code page of old 8-bit texts (CSV lists, packages
// of older writers); never the process locale.
extern const char *const CodePageKey;
extern const char *const DefaultCodePage;

// The package text of an SVG document given as UTF-8 bytes (written as they are).
QByteArray write(const QByteArray &svg);
// The SVG document of a package as UTF-8: ten characters dropped, the rest
// decoded as Base64 (other characters skipped); bytes that are not valid
// UTF-8 are read in the configured code page.
QByteArray read(const QByteArray &package);

// Text of a file in the rules of old 8-bit texts: a byte-order mark decides,
// else valid UTF-8, else the configured code page.
QString decodeText(const QByteArray &bytes);

// The fourteen-key record of one CSV line; an empty object when the line has no code.
QJsonObject record(const QString &line);

// A code names files in the table's folders: it may not leave them.
bool isSafeCode(const QString &code);

// The lines of a CSV file read as UTF-8 (the header included); empty when it cannot be read.
QStringList readTable(const QString &path, bool *ok);

} // namespace DesignPackage
