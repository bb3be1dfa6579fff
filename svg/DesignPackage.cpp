/*
 * Converts designs between bytes, text and records. Packing puts ten random letters before the
 * Base64 text, and unpacking drops them without looking at them. Bytes that fail as UTF-8 can fall
 * back to the code page from the settings, looked up again each time. Table lines become records
 * one by one, in separate calls.
 */
#include "svg/DesignPackage.h"

#include "svg/context/CSVGContext.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextCodec>

const char *const DesignPackage::CodePageKey = "general/ansi_code_page";
const char *const DesignPackage::DefaultCodePage = "CP936";

namespace {

QTextCodec *codePage()
{
    const QByteArray name = CSVGContext::openSettings()
                                ->value(QLatin1String(DesignPackage::CodePageKey), QLatin1String(DesignPackage::DefaultCodePage))
                                .toString()
                                .toLatin1();
    QTextCodec *codec = QTextCodec::codecForName(name);
    return codec ? codec : QTextCodec::codecForName("GBK");
}

bool validUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // A sequence cut off at the end counts as remaining, not invalid: the bytes E4 B8 alone fail
    // only by the second test.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

QByteArray DesignPackage::write(const QByteArray &svg)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray package;
    for (int i = 0; i < 10; ++i)
        package += letters[QRandomGenerator::global()->bounded(52)];
    return package + svg.toBase64() + '\n';
}

QByteArray DesignPackage::read(const QByteArray &package)
{
    QByteArray base64;
    base64.reserve(package.size());
    // A package of ten bytes or fewer gives an empty result.
    for (int i = 10; i < package.size(); ++i) {
        const char c = package[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=')
            base64 += c;
    }
    const QByteArray svg = QByteArray::fromBase64(base64);
    return validUtf8(svg) ? svg : codePage()->toUnicode(svg).toUtf8();
}

QString DesignPackage::decodeText(const QByteArray &bytes)
{
    // The mark is tested first because UTF-16 text opening with FF FE is not valid UTF-8 and would
    // end up in the code page.
    if (QTextCodec *marked = QTextCodec::codecForUtfText(bytes, nullptr))
        return marked->toUnicode(bytes);
    if (validUtf8(bytes))
        return QString::fromUtf8(bytes);
    return codePage()->toUnicode(bytes);
}

namespace DesignPackage {

QJsonObject record(const QString &line)
{
    static const char *const keys[] = {"code",   "type1",  "type2",  "brand1", "brand2",    "series1",   "series2",
                                       "model1", "model2", "year1",  "year2",  "submodel1", "submodel2", "images"};
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.value(0).isEmpty())
        return {};
    QJsonObject result;
    // Missing fields become empty strings and extra ones are ignored: "A1,x" gives code "A1",
    // type1 "x" and twelve empty values.
    for (int i = 0; i < 14; ++i)
        result.insert(QLatin1String(keys[i]), fields.value(i));
    return result;
}

bool isSafeCode(const QString &code)
{
    // Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
    return !code.isEmpty() && !code.contains(QLatin1Char('/')) && !code.contains(QLatin1Char('\\'))
           && !code.contains(QLatin1String("..")) && !code.contains(QLatin1Char('\0'));
}

QStringList readTable(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    // A closing line feed leaves an empty last string, for which record() returns an empty object.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace DesignPackage
