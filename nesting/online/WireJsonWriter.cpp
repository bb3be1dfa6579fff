/*
 * Serialises a JSON document to UTF-8 text in a dialect of its own: keys stand without quotes,
 * booleans are T and F, and object members end in a comma, the last one included. toJson() writes
 * the outer brackets and passes the content to writeObject() or writeArray(), which recurse
 * through writeValue(). The helpers append to one shared buffer and carry a nesting level that
 * matters only in the indented form.
 */
#include "nesting/online/WireJsonDocument.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

void indent(QByteArray &out, int level)
{
    out.append(QByteArray(4 * level, ' '));
}

// Encodes one code point in one to four bytes, with six payload bits in each byte after the first.
// For example 0x20ac takes the three-byte branch and gives e2 82 ac. Callers must keep lone
// surrogates out, since nothing here rejects them.
void appendUtf8(QByteArray &out, uint cp)
{
    if (cp < 0x80) {
        out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.append(static_cast<char>(0xc0 | (cp >> 6)));
        out.append(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.append(static_cast<char>(0xe0 | (cp >> 12)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.append(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.append(static_cast<char>(0xf0 | (cp >> 18)));
        out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.append(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

// Adds no quotes itself: writeValue() puts them around string values, while writeObject() writes
// keys bare.
void appendEscaped(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = text.at(i).unicode();
        switch (u) {
        case '"': out.append("\\\""); continue;
        case '\\': out.append("\\\\"); continue;
        case '\b': out.append("\\b"); continue;
        case '\f': out.append("\\f"); continue;
        case '\n': out.append("\\n"); continue;
        case '\r': out.append("\\r"); continue;
        case '\t': out.append("\\t"); continue;
        default: break;
        }
        // Control characters without a short form get a four-digit escape: 0x1f splits into the
        // nibbles 1 and f and ends in 001f.
        if (u < 0x20) {
            out.append("\\u00");
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xf]);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // A pair is two QChars but one code point, so the second half is skipped afterwards.
            // Encoding the halves separately would give invalid UTF-8.
            appendUtf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // A surrogate without its partner has no valid UTF-8 form.
            out.append('?');
        } else {
            appendUtf8(out, u);
        }
    }
}

void writeValue(QByteArray &out, const QJsonValue &value, int level, bool compact);

// Sorting the keys makes the text independent of the order in which the object hands them out. In
// compact form an object with b true and a 1 comes out as {a:1,b:T,}.
void writeObject(QByteArray &out, const QJsonObject &object, int level, bool compact)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end()); // UTF-16 code units, shorter first
    for (const QString &key : keys) {
        if (!compact)
            indent(out, level);
        appendEscaped(out, key);
        out.append(compact ? ":" : ": ");
        writeValue(out, object.value(key), level, compact);
        out.append(compact ? "," : ",\n");
    }
}

// Unlike writeObject(), this puts commas only between elements. In the indented form the last
// element still gets a newline, so that the caller's closing bracket starts a line of its own.
void writeArray(QByteArray &out, const QJsonArray &array, int level, bool compact)
{
    const int n = array.size();
    for (int i = 0; i < n; ++i) {
        if (!compact)
            indent(out, level);
        writeValue(out, array.at(i), level, compact);
        if (i + 1 < n)
            out.append(compact ? "," : ",\n");
        else if (!compact)
            out.append('\n');
    }
}

void writeValue(QByteArray &out, const QJsonValue &value, int level, bool compact)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? "T" : "F");
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Seventeen significant digits bring a double back exactly, so 0.1 is written as
        // 0.10000000000000001. Infinities and NaN have no number form here and become null.
        out.append(std::isfinite(d) ? QByteArray::number(d, 'g', 17) : QByteArray("null"));
        break;
    }
    case QJsonValue::String:
        out.append('"');
        appendEscaped(out, value.toString());
        out.append('"');
        break;
    case QJsonValue::Array:
        out.append(compact ? "[" : "[\n");
        // The content sits one level deeper, while the closing bracket returns to the level of
        // this value.
        writeArray(out, value.toArray(), compact ? 0 : level + 1, compact);
        if (!compact)
            indent(out, level);
        out.append(']');
        break;
    case QJsonValue::Object:
        out.append(compact ? "{" : "{\n");
        writeObject(out, value.toObject(), compact ? 0 : level + 1, compact);
        if (!compact)
            indent(out, level);
        out.append('}');
        break;
    default:
        out.append("null");
        break;
    }
}

} // namespace

// A document that is neither an object nor an array gives an empty byte array. The indented form
// starts its content at level 1, four spaces in, and ends with a newline.
QByteArray WireJsonDocument::toJson(Format format) const
{
    const bool compact = format == Compact;
    QByteArray out;
    if (m_document.isObject()) {
        out.append(compact ? "{" : "{\n");
        writeObject(out, m_document.object(), compact ? 0 : 1, compact);
        out.append(compact ? "}" : "}\n");
    } else if (m_document.isArray()) {
        out.append(compact ? "[" : "[\n");
        writeArray(out, m_document.array(), compact ? 0 : 1, compact);
        out.append(compact ? "]" : "]\n");
    }
    return out;
}
