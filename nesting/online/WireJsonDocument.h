#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// The nesting service's values are Qt's JSON values; only their text form
// differs: keys without quotation marks, a comma after every member, T/F
// booleans, and "nil" and comma-ended "D" strings on reading.
using WireJsonValue = QJsonValue;
using WireJsonObject = QJsonObject;
using WireJsonArray = QJsonArray;

struct WireJsonParseError
{
    enum Code {
        NoError = 0,
        UnterminatedObject = 1,
        UnterminatedArray = 3,
        MissingValueSeparator = 4,
        IllegalValue = 5,
        TerminationByNumber = 6,
        IllegalNumber = 7,
        IllegalEscapeSequence = 8,
        IllegalUTF8String = 9,
        UnterminatedString = 10,
        DeepNesting = 12,
        DocumentTooLarge = 13,
        GarbageAtEnd = 14
    };
    int error = NoError;
    int offset = 0;
};

class WireJsonDocument
{
public:
    enum Format { Indented = 0, Compact = 1 };
    static constexpr int MaxDepth = 1024;
    static constexpr int MaxSize = (1 << 27) - 1;

    WireJsonDocument() = default;
    explicit WireJsonDocument(const WireJsonObject &object) : m_document(object) {}
    explicit WireJsonDocument(const WireJsonArray &array) : m_document(array) {}

    bool isNull() const { return m_document.isNull(); }
    bool isArray() const { return m_document.isArray(); }
    bool isObject() const { return m_document.isObject(); }
    WireJsonArray array() const { return m_document.array(); }
    WireJsonObject object() const { return m_document.object(); }

    QByteArray toJson(Format format = Indented) const;
    // Never throws: a null document and the error's code and offset on failure.
    static WireJsonDocument fromJson(const QByteArray &text, WireJsonParseError *error = nullptr);

private:
    QJsonDocument m_document;
};
