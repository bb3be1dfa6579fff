/*
 * Parses the nesting service's JSON dialect into Qt JSON values by recursive descent. fromJson()
 * checks the size and runs a Reader, whose parseValue() picks a branch by the first character and
 * recurses through parseObject() and parseArray(). All steps advance one shared cursor, and the
 * first failure records a code and unwinds with false, so the cursor's position becomes the
 * reported error offset. The document is filled only when the whole text has been accepted.
 */
#include "nesting/online/WireJsonDocument.h"

#include <QString>

#include <cstdlib>
#include <cstring>

namespace {

using Code = WireJsonParseError::Code;

// Borrows the text, which must outlive the reader, and is meant for a single parse, because
// neither the cursor nor the error code is reset.
class Reader
{
public:
    Reader(const char *data, int size) : m_data(data), m_end(data + size), m_p(data) {}

    bool parse(QJsonDocument &document)
    {
        // Skips a UTF-8 byte order mark. Offsets still count from the start of the text, mark
        // included.
        if (m_end - m_p >= 4 && static_cast<unsigned char>(m_p[0]) == 0xef
            && static_cast<unsigned char>(m_p[1]) == 0xbb && static_cast<unsigned char>(m_p[2]) == 0xbf)
            m_p += 3;
        skipBlanks();
        // Only an object or array may stand at the top, which is why the conversion at the end
        // needs to tell just these two apart.
        if (m_p >= m_end || (*m_p != '{' && *m_p != '['))
            return fail(WireJsonParseError::IllegalValue);
        QJsonValue top;
        if (!parseValue(top, 0))
            return false;
        skipBlanks();
        if (m_p != m_end)
            return fail(WireJsonParseError::GarbageAtEnd);
        document = top.isObject() ? QJsonDocument(top.toObject()) : QJsonDocument(top.toArray());
        return true;
    }

    int code() const { return m_code; }
    int offset() const { return static_cast<int>(m_p - m_data); }

private:
    // Callers must return false straight away without moving m_p, since offset() is read from it
    // afterwards.
    bool fail(int code)
    {
        m_code = code;
        return false;
    }

    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    // Expects blanks to be skipped already and leaves the cursor just past the value. Two cases
    // stop earlier on purpose: a D string stays on its comma, and a closing bracket is not
    // consumed.
    bool parseValue(QJsonValue &value, int depth)
    {
        if (m_p >= m_end)
            return fail(WireJsonParseError::IllegalValue);
        const char c = *m_p;
        switch (c) {
        case '"': {
            ++m_p;
            QString s;
            if (!parseString(s, '"'))
                return false;
            // A closing quotation mark must not end the text.
            if (m_p >= m_end)
                return fail(WireJsonParseError::UnterminatedString);
            value = s;
            return true;
        }
        case 'D': {
            ++m_p;
            const char *comma = static_cast<const char *>(std::memchr(m_p, ',', m_end - m_p));
            if (!comma) {
                m_p = m_end;
                return fail(WireJsonParseError::UnterminatedString);
            }
            QString s;
            if (!decodeRun(m_p, comma, s))
                return false;
            // The comma stays unread because the enclosing object or array needs it as its
            // separator.
            m_p = comma;
            value = s;
            return true;
        }
        // T and F are complete values of one letter; the lower-case letters must begin the full
        // words.
        case 'T':
            ++m_p;
            value = true;
            return true;
        case 'F':
            ++m_p;
            value = false;
            return true;
        case 't':
            return literal("true", 4, QJsonValue(true), value);
        case 'f':
            return literal("false", 5, QJsonValue(false), value);
        case 'n':
            // Requires five bytes from the n onwards, so both comparisons below stay inside the
            // text.
            if (m_end - m_p - 1 < 4)
                return fail(WireJsonParseError::IllegalValue);
            if (std::strncmp(m_p, "null", 4) == 0) {
                m_p += 4;
                value = QJsonValue(QJsonValue::Null);
                return true;
            }
            if (std::strncmp(m_p, "nil", 3) == 0) {
                m_p += 3;
                value = QJsonValue(QJsonValue::Null);
                return true;
            }
            return fail(WireJsonParseError::IllegalValue);
        case '{':
        case '[': {
            // The top value has depth 0, so 1024 nested containers are accepted and the 1025th
            // fails. The limit bounds the recursion and thus the stack.
            if (depth >= WireJsonDocument::MaxDepth)
                return fail(WireJsonParseError::DeepNesting);
            ++m_p;
            if (c == '{') {
                QJsonObject o;
                if (!parseObject(o, depth + 1))
                    return false;
                value = o;
            } else {
                QJsonArray a;
                if (!parseArray(a, depth + 1))
                    return false;
                value = a;
            }
            return true;
        }
        // Lets an array end in a comma: in [1,] the bracket after the comma yields a null, which
        // parseArray() drops before it closes on the same bracket.
        case ']':
            value = QJsonValue(QJsonValue::Null);
            return true;
        default:
            return parseNumber(value);
        }
    }

    // "true" needs four characters after its first letter, "false" five.
    bool literal(const char *word, int length, const QJsonValue &result, QJsonValue &value)
    {
        if (m_end - m_p - 1 < length)
            return fail(WireJsonParseError::IllegalValue);
        if (std::strncmp(m_p, word, length) != 0)
            return fail(WireJsonParseError::IllegalValue);
        m_p += length;
        value = result;
        return true;
    }

    // Also receives every character that no other case claims. Such a character leaves the
    // collected text empty, and the conversion then fails as an illegal number.
    bool parseNumber(QJsonValue &value)
    {
        const char *start = m_p;
        bool integral = true;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        // A leading zero stands alone: 012 is read as 0, and the enclosing container then rejects
        // the 1 because it expects a separator.
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p < m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
                ++m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        // The top value is a container, so a number that reaches the end of the text means that a
        // closing bracket is lacking.
        if (m_p >= m_end)
            return fail(WireJsonParseError::TerminationByNumber);
        const QByteArray text(start, static_cast<int>(m_p - start));
        if (integral) {
            bool ok = false;
            const int n = text.toInt(&ok);
            // Whole numbers within 2^25 - 1 either way are stored from an int; 40000000, a
            // fraction or an exponent takes the double path below.
            if (ok && n >= -33554431 && n <= 33554431) {
                value = n;
                return true;
            }
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) {
            // Moves back so that the error offset names the first character of the number.
            m_p = start;
            return fail(WireJsonParseError::IllegalNumber);
        }
        value = d;
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // One UTF-8 sequence at m_p into s; false (code 9) for an invalid one.
    bool takeUtf8(QString &s)
    {
        // The lead byte sets the number of continuation bytes, its own payload bits and the
        // smallest code point that needs this length.
        const unsigned char b0 = static_cast<unsigned char>(*m_p);
        int extra;
        uint cp;
        uint minimum;
        if (b0 < 0x80) {
            s.append(QChar(b0));
            ++m_p;
            return true;
        } else if ((b0 & 0xe0) == 0xc0) {
            extra = 1, cp = b0 & 0x1f, minimum = 0x80;
        } else if ((b0 & 0xf0) == 0xe0) {
            extra = 2, cp = b0 & 0x0f, minimum = 0x800;
        } else if ((b0 & 0xf8) == 0xf0) {
            extra = 3, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            return fail(WireJsonParseError::IllegalUTF8String);
        }
        if (m_end - m_p - 1 < extra)
            return fail(WireJsonParseError::IllegalUTF8String);
        for (int i = 1; i <= extra; ++i) {
            const unsigned char b = static_cast<unsigned char>(m_p[i]);
            if ((b & 0xc0) != 0x80)
                return fail(WireJsonParseError::IllegalUTF8String);
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (b & 0x3f);
        }
        // Refuses overlong forms, such as C0 80 for zero, values beyond Unicode, and encoded
        // surrogates.
        if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return fail(WireJsonParseError::IllegalUTF8String);
        // QString holds UTF-16, so code points above 0xFFFF become two units.
        if (cp >= 0x10000) {
            s.append(QChar(QChar::highSurrogate(cp)));
            s.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            s.append(QChar(static_cast<ushort>(cp)));
        }
        // The cursor moves only after success, so an error offset points at the lead byte.
        m_p += extra + 1;
        return true;
    }

    // One backslash escape at m_p (on the backslash) into s.
    bool takeEscape(QString &s)
    {
        ++m_p;
        // Inside a D string m_end is the comma, so a trailing backslash is caught here as well.
        if (m_p >= m_end)
            return fail(WireJsonParseError::UnterminatedString);
        const char e = *m_p;
        switch (e) {
        case 'b': s.append(QChar('\b')); break;
        case 'f': s.append(QChar('\f')); break;
        case 'n': s.append(QChar('\n')); break;
        case 'r': s.append(QChar('\r')); break;
        case 't': s.append(QChar('\t')); break;
        case 'u': {
            if (m_end - m_p - 1 < 4)
                return fail(WireJsonParseError::IllegalEscapeSequence);
            ushort u = 0;
            for (int i = 1; i <= 4; ++i) {
                const int h = hexValue(m_p[i]);
                if (h < 0)
                    return fail(WireJsonParseError::IllegalEscapeSequence);
                u = static_cast<ushort>((u << 4) | h);
            }
            // Appends one UTF-16 unit as it is; a character above 0xFFFF is written as two escapes
            // whose halves meet in the string.
            s.append(QChar(u));
            // Passes the u and its four digits, and returns so that the common step below is not
            // added.
            m_p += 5;
            return true;
        }
        default:
            // The quotation mark, backslash, solidus and any other character stand for themselves.
            if (static_cast<unsigned char>(e) >= 0x80)
                return takeUtf8(s);
            s.append(QChar(e));
            break;
        }
        ++m_p;
        return true;
    }

    // Reads up to the terminator, which is consumed.
    bool parseString(QString &s, char terminator)
    {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == terminator) {
                ++m_p;
                return true;
            }
            if (c == '\\') {
                if (!takeEscape(s))
                    return false;
            } else if (!takeUtf8(s)) {
                return false;
            }
        }
        return fail(WireJsonParseError::UnterminatedString);
    }

    // Decodes [from, to) with escapes (D strings); m_p is left past it.
    bool decodeRun(const char *from, const char *to, QString &s)
    {
        const char *savedEnd = m_end;
        m_p = from;
        // Temporarily ends the text at the comma, so that the shared escape and UTF-8 helpers
        // cannot read across it.
        m_end = to;
        bool ok = true;
        while (ok && m_p < m_end)
            ok = (*m_p == '\\') ? takeEscape(s) : takeUtf8(s);
        m_end = savedEnd;
        // Within a run, only a backslash directly before the comma gives this code. The string
        // itself did end, so the escape is reported instead.
        if (!ok && m_code == WireJsonParseError::UnterminatedString)
            m_code = WireJsonParseError::IllegalEscapeSequence;
        return ok;
    }

    // Entered just past the opening brace. In {a:Dblue,b:T,} the D string stops at its comma, the
    // loop consumes it and reads b, and the brace after the last comma closes the object.
    bool parseObject(QJsonObject &object, int depth)
    {
        skipBlanks();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            // A key runs raw up to the next colon; escapes are decoded.
            QString key;
            // Everything before the colon belongs to the key, including quotation marks and blanks
            // in front of the colon.
            if (!parseString(key, ':'))
                return false;
            skipBlanks();
            QJsonValue value;
            if (!parseValue(value, depth))
                return false;
            // A repeated key replaces the earlier value.
            object.insert(key, value);
            skipBlanks();
            if (m_p >= m_end)
                return fail(WireJsonParseError::UnterminatedObject);
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return fail(WireJsonParseError::UnterminatedObject);
            ++m_p;
            skipBlanks();
            if (m_p < m_end && *m_p == '}') {
                ++m_p;
                return true;
            }
        }
    }

    bool parseArray(QJsonArray &array, int depth)
    {
        skipBlanks();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipBlanks();
            QJsonValue value;
            if (!parseValue(value, depth))
                return false;
            // Drops the placeholder null of a trailing comma, and written nulls along with it:
            // [1,null,2] gives two elements, so positions can shift.
            if (!value.isNull())
                array.append(value);
            skipBlanks();
            if (m_p >= m_end)
                return fail(WireJsonParseError::UnterminatedArray);
            if (*m_p == ']') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return fail(WireJsonParseError::MissingValueSeparator);
            ++m_p;
        }
    }

    // m_p stays between m_data and m_end. m_data never moves, as offsets are measured from it,
    // while decodeRun() lowers m_end for a time.
    const char *m_data;
    const char *m_end;
    const char *m_p;
    int m_code = WireJsonParseError::NoError;
};

} // namespace

WireJsonDocument WireJsonDocument::fromJson(const QByteArray &text, WireJsonParseError *error)
{
    WireJsonDocument document;
    // Refuses a text of exactly MaxSize bytes too, so 134217726 is the longest accepted.
    if (text.size() >= MaxSize) {
        if (error) {
            error->error = WireJsonParseError::DocumentTooLarge;
            error->offset = 0;
        }
        return document;
    }
    Reader reader(text.constData(), text.size());
    QJsonDocument parsed;
    const bool ok = reader.parse(parsed);
    if (ok)
        document.m_document = parsed;
    // Both fields are written on success as well, so a caller may reuse one error object across
    // calls.
    if (error) {
        error->error = ok ? 0 : reader.code();
        error->offset = ok ? 0 : reader.offset();
    }
    return document;
}
