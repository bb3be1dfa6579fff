/*
 * Pins path parsing, the table of texts by number, and file opening with small direct cases. The
 * file test works on a real file in a fresh temporary directory, and its steps depend on their
 * order: each open relies on the bytes the one before left there. Refused calls are checked next
 * to accepted ones, so both outcomes stay fixed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "filter/core/SFile.h"
#include "filter/core/SPathName.h"
#include "filter/core/TextTable.h"

namespace {
// Widens one byte to one unit, which is right for ASCII only; a multi-byte UTF-8 character would
// come out as several wrong units.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string S(const SWString& s) { return s.CStr(); }
} // namespace

TEST(SPathName, Table)
{
    struct { const char16_t* path; int ok; const char16_t* drive; const char16_t* dir; const char16_t* file; const char16_t* ext; int has; } cases[] = {
        {u"D:\\Windows\\Fonts\\arial.ttf", 1, u"D", u"\\Windows\\Fonts", u"arial.ttf", u"ttf", 1},
        {u"..\\a\\.\\b\\c.txt", 1, u"", u"\\a\\b", u"c.txt", u"txt", 1},
        {u"AB:\\x", 0, u"", u"", u"", u"", 0},
        {u":x", 0, u"", u"", u"", u"", 0},
        {u"\\dir\\", 1, u"", u"\\dir", u"", u"", 0},
        {u".profile", 1, u"", u"", u".profile", u"", 1},
    };
    for (const auto& c : cases) {
        SPathName p(u"");
        EXPECT_EQ(p.Parse(c.path), c.ok);
        EXPECT_EQ(S(p.Drive()), c.drive);
        EXPECT_EQ(S(p.Directory()), c.dir);
        EXPECT_EQ(S(p.FileName()), c.file);
        EXPECT_EQ(S(p.Extension()), c.ext);
        EXPECT_EQ(p.HasFileName(), c.has);
    }
}

TEST(TextTable, SetGetClear)
{
    TextTable t;
    EXPECT_STREQ(t.Get(7).CStr(), "");
    t.Set(2, "one");
    t.Set(2, "two");
    t.Set(103, "other");  // same chain as 2
    EXPECT_STREQ(t.Get(2).CStr(), "two");
    EXPECT_STREQ(t.Get(103).CStr(), "other");
    // Setting key 2 twice replaced its text, so three Set calls leave two entries.
    EXPECT_EQ(t.Count(), 2u);
    t.Clear();
    EXPECT_EQ(t.IsEmpty(), 1);
    EXPECT_EQ(t.Has(2), 0);
}

TEST(SFile, ModesAndExclusiveOpen)
{
    char tmpl[] = "/tmp/sfile_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::u16string path = U16(std::string(tmpl) + "/f.bin");
    SFile f;
    EXPECT_EQ(f.Open(path.c_str(), u"x"), 0);
    EXPECT_EQ(f.IsOpen(), 0);
    EXPECT_EQ(f.Open(path.c_str(), u"r"), 0);  // must exist
    ASSERT_EQ(f.Open(path.c_str(), u"a"), 1);  // created, at 0
    EXPECT_EQ(f.Tell(), 0u);
    EXPECT_EQ(f.Write("hello", 5), 5u);
    SFile other;
    EXPECT_EQ(other.Open(path.c_str(), u"r"), 0);  // no sharing
    f.Close();
    ASSERT_EQ(f.Open(path.c_str(), u"a+"), 1);
    EXPECT_EQ(f.Tell(), 5u);
    f.Close();
    ASSERT_EQ(f.Open(path.c_str(), u"r"), 1);
    EXPECT_EQ(f.Size(), 5u);
    EXPECT_EQ(f.Seek(2, 1), 1);
    char buf[8] = {};
    // Five bytes less the two skipped leave three, though eight are asked for. The zeroed buffer
    // supplies the terminator for the string comparison below.
    EXPECT_EQ(f.Read(buf, 8), 3u);
    EXPECT_STREQ(buf, "llo");
    EXPECT_EQ(f.Seek(0, 1), 0);
    EXPECT_EQ(f.Write("x", 1), 0u);  // read-only
    f.Close();
    ASSERT_EQ(f.Open(path.c_str(), u"w"), 1);
    EXPECT_EQ(f.Size(), 0u);
    f.Close();
    std::string p8(path.begin(), path.end());
    std::remove(p8.c_str());
    // rmdir succeeds only on an empty directory, so the file goes first.
    rmdir(tmpl);
}
