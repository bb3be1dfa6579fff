#pragma once

#include <QByteArray>
#include <QString>

// Design packages (".pdb"): ten random letters, the Base64 text of the SVG
// document and a line feed. The main window's package writer and the
// editor's reader share this format.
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

} // namespace DesignPackage
