/*
 * Feeds short malformed byte strings to the XML parser and the flat stream reader, checking bounds
 * and result codes rather than parsed content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GraphType.h"
#include "filter/core/SXmlDoc.h"

// Short malformed inputs at the edges of the XML parser and the FLAT reader; crashes that
// fuzzing finds join these lists.
TEST(FuzzRegression, XmlInputs)
{
    // The explicit length keeps the embedded zero byte, where a plain literal would stop.
    const std::vector<std::string> inputs = {
        std::string("<?a \x00=?", 7),
        "<a b='", "<![CDATA[", "<!--", "<!DOCTYPE [", "<?x =", "</a", "<a>&amp", "<<<<", "\xEF\xBB\xBF<",
    };
    for (const auto& in : inputs) {
        SXmlDoc doc;
        uint32_t n = doc.Parse(in.data(), uint32_t(in.size()));
        EXPECT_LE(n, in.size());
        // With no buffer, Serialize returns the size needed; the second call then fills exactly
        // that.
        std::string out(doc.Serialize(nullptr, 0), '\0');
        doc.Serialize(&out[0], uint32_t(out.size()));
    }
}

TEST(FuzzRegression, FlatInputs)
{
    // The header's total, 0x1c, matches the 28 bytes, but the type 10 record claims only 12.
    const std::vector<std::string> inputs = {
        std::string("FLAT\0\0\0\0\x1c\0\0\0\0\0\0\0FLAT\x0a\0\0\0\x0c\0\0\0", 28),
    };
    for (const auto& in : inputs) {
        GDomain d;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(in.data());
        uint32_t rc = d.ReadFlat(&p, uint32_t(in.size()));
        EXPECT_TRUE(rc == FLAT_OK || rc == FLAT_FAILED);
    }
}
