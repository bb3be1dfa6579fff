#pragma once

#include <QByteArray>
#include <QString>

// Checks the bytes of a drawing's file as XML before anything of the open drawing is
// replaced: the reader itself is lenient and would make a partial drawing of a file cut
// short, of garbage or of one without an svg root, which a later Save would keep.
class XmlWellFormedness
{
public:
    struct Problem {
        QString what;    // empty when the file is well-formed
        int line = 0;    // where reading stopped, from 1
        int column = 0;  // in characters, from 1
        bool found() const { return !what.isEmpty(); }
        // "<what> (line L, column C)".
        QString describe() const;
    };

    // What the check saw on its way, for the reader to size its tables before it reads.
    struct Tally {
        int elements = 0; // start tags, the root's among them
        int withId = 0;   // start tags with an "id" attribute
    };

    // The first fault of the UTF-8 text (a byte order mark first is allowed): empty, a zero
    // byte, text outside the root, a tag, comment or section left open, an end tag that
    // closes another element, a root other than svg, or nesting deeper than deepest.
    // tally, when given, counts the text's elements.
    static Problem check(const char *data, int length, int deepest, Tally *tally = nullptr);

    // A file that starts with the UTF-16 byte order mark becomes UTF-8; false, with
    // problem set, when it holds a lone surrogate or an odd number of bytes.
    static bool widenUtf16(QByteArray &bytes, Problem &problem);
};
