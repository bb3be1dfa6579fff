#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The design library's batch formats: packages (ten random letters, then the
// Base64 text of the SVG file's UTF-8 bytes, then a line end) and the CSV
// table of designs (header line, then one design per line, fields by ",").
namespace DesignPackage {

QByteArray build(const QByteArray &svgUtf8);

// The fourteen-key record of one CSV line; an empty object when the line has no code.
QJsonObject record(const QString &line);

// A code names files in the table's folders: it may not leave them.
bool isSafeCode(const QString &code);

// The lines of a CSV file read as UTF-8 (the header included); empty when it cannot be read.
QStringList readTable(const QString &path, bool *ok);

} // namespace DesignPackage
