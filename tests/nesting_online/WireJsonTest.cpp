/*
 * Pins down a JSON-like text format in both directions. The reader is checked by a table that
 * pairs each input with its error code and, where it is accepted, with the text written back;
 * further tests cover the depth limit, the writer's exact output and the trip through both. The
 * codes and the commas are part of the format, so a change in either shows here.
 */
#include <gtest/gtest.h>

#include "nesting/online/CommandParameter.h"
#include "nesting/online/WireJsonDocument.h"

namespace {

struct ReadCase
{
    const char *text;
    // 0 stands for success; refused inputs have the code of their first error.
    int code;
    // Null marks an input that must be refused and leave a null document.
    const char *compact; // the document written back, when read
};

} // namespace

TEST(WireJsonTest, ReaderCases)
{
    // Objects are written with a comma after the last member, arrays without one. A null stays in
    // an object but is dropped from an array. A string opened by D runs up to a comma, so
    // "[Dab,Dcd,]" is read while "[Dab,Dcd]" is not. Of two equal keys the later value wins, and a
    // leading byte order mark is skipped.
    const ReadCase cases[] = {
        {"{a:1,b:T,c:F,d:nil,e:Dxyz,}", 0, "{a:1,b:T,c:F,d:null,e:\"xyz\",}"},
        {"{X: 12345, account: \"abc\", }", 0, "{X:12345,account:\"abc\",}"},
        {"{\"k\":1}", 0, "{\\\"k\\\":1,}"}, // the quotation marks belong to the key
        {"[1,,2]", 7, nullptr},
        {"[1,2,]", 0, "[1,2]"},
        {"[null,1]", 0, "[1]"},
        {"[Dab,Dcd,]", 0, "[\"ab\",\"cd\"]"},
        {"[Dab,Dcd]", 10, nullptr},
        {"{a:1 b:2}", 1, nullptr},
        {"{a 1}", 10, nullptr},
        {"   ", 5, nullptr},
        {"", 5, nullptr},
        {"abc", 5, nullptr},
        {"{} x", 14, nullptr},
        {"{}  \n", 0, "{}"},
        {"[1", 6, nullptr},
        {"[1 2]", 4, nullptr},
        {"[\"a\" ", 3, nullptr},
        {"[\"a\"", 10, nullptr}, // the text may not end right after a string
        {"[\"a", 10, nullptr},
        {"[true,false,null]", 0, "[T,F]"},
        {"[tru]", 5, nullptr},
        {"[fals]", 5, nullptr},
        {"[\"\\u00e9\\q\\/\"]", 0, "[\"\xc3\xa9q/\"]"},
        {"[\"\\u00g9\"]", 8, nullptr},
        {"[\"\\u00\"]", 8, nullptr},
        {"[\"\xc0\xaf\"]", 9, nullptr},          // overlong
        {"[\"\xed\xa0\x80\"]", 9, nullptr},      // surrogate
        {"[\"\xf4\x90\x80\x80\"]", 9, nullptr},  // above U+10FFFF
        {"[0.5,-2,1e3,33554432]", 0, "[0.5,-2,1000,33554432]"},
        {"{a\\:b:1,}", 0, "{a:b:1,}"},
        {"{a:1,a:2,}", 0, "{a:2,}"},
        {"\xef\xbb\xbf{a:1}", 0, "{a:1,}"},
        {"{a:{b:[1,{c:T,},],},}", 0, "{a:{b:[1,{c:T,}],},}"},
    };
    for (const ReadCase &c : cases) {
        // Made anew for each case, so a code left from the one before cannot pass for this one.
        WireJsonParseError error;
        const WireJsonDocument document = WireJsonDocument::fromJson(QByteArray(c.text), &error);
        EXPECT_EQ(error.error, c.code) << c.text;
        if (c.compact) {
            EXPECT_FALSE(document.isNull()) << c.text;
            EXPECT_EQ(document.toJson(WireJsonDocument::Compact), QByteArray(c.compact)) << c.text;
        } else {
            EXPECT_TRUE(document.isNull()) << c.text;
        }
    }
}

TEST(WireJsonTest, NestingDepthIsBounded)
{
    WireJsonParseError error;
    // 1024 open brackets are the most that is accepted; one more gives code 12.
    EXPECT_TRUE(WireJsonDocument::fromJson(QByteArray(1024, '[') + QByteArray(1024, ']'), &error).isArray());
    EXPECT_EQ(error.error, 0);
    EXPECT_TRUE(WireJsonDocument::fromJson(QByteArray(1025, '[') + QByteArray(1025, ']'), &error).isNull());
    EXPECT_EQ(error.error, 12);
    // Deep enough to overflow a stack if the bound were missing.
    EXPECT_TRUE(WireJsonDocument::fromJson(QByteArray(200000, '['), &error).isNull());
    EXPECT_EQ(error.error, 12);
}

TEST(WireJsonTest, WriterForms)
{
    WireJsonObject five;
    five.insert("n", 5);
    EXPECT_EQ(WireJsonDocument(WireJsonObject()).toJson(WireJsonDocument::Compact), "{}");
    EXPECT_EQ(WireJsonDocument(five).toJson(WireJsonDocument::Compact), "{n:5,}");
    EXPECT_EQ(WireJsonDocument(WireJsonArray{1, 2, 3}).toJson(WireJsonDocument::Compact), "[1,2,3]");
    // Seventeen significant digits are enough to bring any double back exactly, which is why 0.1
    // does not come out as 0.1.
    EXPECT_EQ(WireJsonDocument(WireJsonArray{0.1}).toJson(WireJsonDocument::Compact), "[0.10000000000000001]");
    WireJsonObject nested;
    // Inserted as b, then a, but expected as a, then b: members are written in key order.
    nested.insert("b", WireJsonArray{1, true});
    nested.insert("a", five);
    EXPECT_EQ(WireJsonDocument(nested).toJson(WireJsonDocument::Indented),
              "{\n    a: {\n        n: 5,\n    },\n    b: [\n        1,\n        T\n    ],\n}\n");
    // Escapes, a surrogate pair as one sequence, a lone surrogate as "?".
    const QString text = QString::fromUtf8("q\"\\/\b\f\n\r\t\x01\xf0\x9f\x98\x80") + QChar(0xd800);
    EXPECT_EQ(WireJsonDocument(WireJsonArray{text}).toJson(WireJsonDocument::Compact),
              QByteArray("[\"q\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\xf0\x9f\x98\x80?\"]"));

    CommandParameter login;
    login.insert("username", "u");
    login.insert("password", "p");
    login.insert("shr_name", "1");
    EXPECT_EQ(login.toString(), "{password:\"p\",shr_name:\"1\",username:\"u\",}");
    // No parameters give an empty text, not the "{}" that an empty object gives above.
    EXPECT_TRUE(CommandParameter().toString().isEmpty());
}

TEST(WireJsonTest, StringsRoundTrip)
{
    const QString samples[] = {QStringLiteral("plain"), QStringLiteral("quote \" inside"),
                               QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87 \\ tab\t")};
    for (const QString &s : samples) {
        WireJsonObject object;
        object.insert("k", s);
        const QByteArray text = WireJsonDocument(object).toJson(WireJsonDocument::Compact);
        // The samples cover quotation marks, backslashes, a tab and characters outside ASCII,
        // which the writer must escape or encode so that the reader restores them.
        EXPECT_EQ(WireJsonDocument::fromJson(text).object().value("k").toString(), s) << text.constData();
    }
    // A key with a colon cannot come back as the same key.
    WireJsonObject object;
    object.insert("a:b", 1);
    // The writer does not escape the colon and gives "{a:b:1,}", where the reader ends the key at
    // the first bare colon; only a colon behind a backslash stays in a key.
    EXPECT_FALSE(WireJsonDocument::fromJson(WireJsonDocument(object).toJson(WireJsonDocument::Compact))
                     .object()
                     .contains("a:b"));
}
