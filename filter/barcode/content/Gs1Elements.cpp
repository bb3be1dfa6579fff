/*
 * Checks GS1 text in parentheses notation and turns it into an element string. GS1CheckText walks
 * the text, collecting each identifier and counting its data units, and passes each pair to
 * GS1CheckElement, which finds the length rule through FindRule. Gs1ElementString walks the text
 * separately and takes the variable-length flag from GS1AiTable to place separators. It validates
 * nothing itself, so a caller that needs a well-formed text has to run the check first. Both
 * tables are matched by prefix.
 */
#include "Gs1Elements.h"

#include <cstring>

#include "filter/barcode/GBarcode.h"

namespace {
// The digits are a prefix: "310" stands for 3100 to 3109 as well. No row's digits begin another
// row's, so the order of rows does not affect a lookup.
struct AiRow {
    const char16_t* digits;
    int variable;
};
// Identifier prefixes and whether their data has a variable length (98 rows).
const AiRow GS1AiTable[] = {
    {u"00", 0}, {u"01", 0}, {u"02", 0}, {u"10", 1}, {u"11", 0}, {u"13", 0}, {u"15", 0}, {u"17", 0},
    {u"20", 0}, {u"21", 1}, {u"22", 1}, {u"230", 1}, {u"240", 1}, {u"241", 1}, {u"242", 1}, {u"243", 1},
    {u"250", 1}, {u"251", 1}, {u"253", 1}, {u"254", 1}, {u"255", 1}, {u"30", 1},
    {u"310", 0}, {u"311", 0}, {u"312", 0}, {u"313", 0}, {u"314", 0}, {u"315", 0}, {u"316", 0},
    {u"320", 0}, {u"321", 0}, {u"322", 0}, {u"323", 0}, {u"324", 0}, {u"325", 0}, {u"326", 0}, {u"327", 0},
    {u"328", 0}, {u"329", 0},
    {u"330", 0}, {u"331", 0}, {u"332", 0}, {u"333", 0}, {u"334", 0}, {u"335", 0}, {u"336", 0},
    {u"340", 0}, {u"341", 0}, {u"342", 0}, {u"343", 0}, {u"344", 0}, {u"345", 0}, {u"346", 0}, {u"347", 0},
    {u"348", 0}, {u"349", 0},
    {u"350", 0}, {u"351", 0}, {u"352", 0}, {u"353", 0}, {u"354", 0}, {u"355", 0}, {u"356", 0},
    {u"360", 0}, {u"361", 0}, {u"362", 0}, {u"363", 0}, {u"364", 0}, {u"365", 0}, {u"366", 0}, {u"367", 0},
    {u"368", 0}, {u"369", 0},
    {u"37", 1}, {u"400", 1}, {u"410", 0}, {u"411", 0}, {u"412", 0}, {u"420", 1}, {u"421", 1},
    {u"8001", 0}, {u"8002", 1}, {u"8003", 1}, {u"8004", 1}, {u"8005", 0}, {u"8100", 0}, {u"8101", 0},
    {u"8102", 0},
    {u"90", 1}, {u"91", 1}, {u"92", 1}, {u"93", 1}, {u"94", 1}, {u"95", 1}, {u"96", 1}, {u"97", 1},
    {u"98", 1}, {u"99", 1},
};
// GS1SeparatorFlag returns the literal 98 for no match, so the row count and that literal must
// change together.
static_assert(sizeof GS1AiTable / sizeof GS1AiTable[0] == 98, "identifier table has 98 rows");

bool BeginsWith(const char16_t* ai, const char16_t* prefix)
{
    // An identifier shorter than the prefix fails at its own terminator, so the loop does not read
    // beyond it.
    for (; *prefix; ++prefix, ++ai)
        if (*ai != *prefix) return false;
    return true;
}

// Element rules: identifier prefix and the accepted data length (min, max; max 0 = any).
struct ElementRule {
    const char16_t* digits;
    int minLength;
    int maxLength;
};
// An identifier passes GS1CheckElement only through a rule found by FindRule; a row in GS1AiTable
// alone is not enough.
const ElementRule kRules[] = {
    {u"00", 18, 18}, {u"01", 14, 14}, {u"02", 14, 14}, {u"8001", 14, 14},
    {u"10", 1, 20}, {u"21", 1, 20}, {u"243", 1, 20}, {u"254", 1, 20},
    {u"11", 6, 6}, {u"13", 6, 6}, {u"15", 6, 6}, {u"17", 6, 6}, {u"242", 6, 6}, {u"8005", 6, 6},
    {u"8100", 6, 6},
    {u"20", 2, 2}, {u"8102", 2, 2}, {u"22", 1, 29}, {u"400", 1, 29}, {u"230", 11, 11},
    {u"240", 1, 30}, {u"241", 1, 30}, {u"250", 1, 30}, {u"251", 1, 30}, {u"253", 1, 30},
    {u"8003", 1, 30}, {u"8004", 1, 30}, {u"8101", 10, 10}, {u"30", 0, 0},
};

const ElementRule* FindRule(const char16_t* ai)
{
    for (const ElementRule& r : kRules)
        if (BeginsWith(ai, r.digits)) return &r;
    // 310-316, 320-329, 330-336, 340-349, 350-356, 360-369: six digits.
    if (ai[0] == u'3' && ai[1] >= u'1' && ai[1] <= u'6' && ai[2] >= u'0' && ai[2] <= u'9') {
        const int third = ai[2] - u'0';
        // Under 31, 33 and 35 the third digit stops at 6, so 316 gets the six-digit rule and 317
        // gets none, while 327 is accepted.
        const bool shortRange = ai[1] == u'1' || ai[1] == u'3' || ai[1] == u'5';
        if (!shortRange || third <= 6) {
            // Static because the caller uses the returned pointer after this function has ended.
            static const ElementRule six = {u"3", 6, 6};
            return &six;
        }
    }
    if (ai[0] == u'9' && ai[1] >= u'0' && ai[1] <= u'9') {
        static const ElementRule company = {u"9", 1, 30};
        return &company;
    }
    return nullptr;
}
}  // namespace

int Gs1LookupAi(const std::u16string& ai)
{
    for (const AiRow& r : GS1AiTable)
        if (BeginsWith(ai.c_str(), r.digits)) return r.variable;
    return -1;
}

// When no row matches, *flag keeps its old value; the return value 98 is the only sign.
int GS1SeparatorFlag(const char16_t* ai, int* flag)
{
    for (const AiRow& r : GS1AiTable)
        if (BeginsWith(ai, r.digits)) {
            if (flag) *flag = r.variable;
            return r.variable;
        }
    return 98;
}

int GS1CheckElement(const char16_t* ai, int dataLength, int n)
{
    if (n < 2 || n > 4) return 0;
    for (int i = 0; i < n; ++i)
        if (ai[i] < u'0' || ai[i] > u'9') return 0;
    // The zeroed fifth unit terminates the key, so ai itself needs only n readable units.
    char16_t key[5] = {};
    std::memcpy(key, ai, n * sizeof(char16_t));
    const ElementRule* r = FindRule(key);
    if (!r) return 0;
    // Any length passes here, even 0; GS1CheckText refuses empty data on its own.
    if (r->maxLength == 0) return 1;
    return dataLength >= r->minLength && dataLength <= r->maxLength;
}

int GS1CheckText(const char16_t* text)
{
    size_t len = 0;
    while (len < GBarcode::kTextUnits && text[len]) ++len;
    // The shortest form is two identifier digits in parentheses and one data unit, five in all.
    if (len < 5) return 0;
    std::u16string ai;
    int dataLength = 0;
    int opens = 0, closes = 0;
    bool inside = false;
    // ai keeps its digits after ')', so the element can be judged once its data has ended: at the
    // next '(' or at the end of the text. In "(17)250101(10)AB" the second '(' checks 17 with six
    // units, and the end checks 10 with two.
    auto elementPasses = [&]() {
        return dataLength > 0 && ai.size() <= 4 &&
               GS1CheckElement(ai.c_str(), dataLength, static_cast<int>(ai.size()));
    };
    for (size_t i = 0; i < len; ++i) {
        const char16_t c = text[i];
        if (c == u'(') {
            // A '(' right after another one also fails here, since no data has been counted yet.
            if (i != 0 && !elementPasses()) return 0;
            if (inside) return 0;
            ++opens;
            ai.clear();
            dataLength = 0;
            inside = true;
        } else if (c == u')') {
            ++closes;
            if (!inside || ai.size() < 2) return 0;
            inside = false;
        } else if (c > 126) {
            return 0;
        } else if (inside) {
            // Four units are the longest identifier, so a fifth before ')' fails the text.
            if (ai.size() >= 4) return 0;
            ai.push_back(c);
        } else {
            // Outside before any identifier: the first element has none.
            if (opens == 0) return 0;
            ++dataLength;
        }
    }
    if (opens != closes || opens == 0) return 0;
    return elementPasses() ? 1 : 0;
}

std::u16string Gs1ElementString(const char16_t* text, bool)
{
    std::u16string out, ai;
    bool inside = false;
    int previousVariable = 0;
    for (size_t i = 0; i < GBarcode::kTextUnits && text[i]; ++i) {
        const char16_t c = text[i];
        if (c == u'(') {
            inside = true;
            ai.clear();
        } else if (c == u')') {
            const int flag = Gs1LookupAi(ai);
            // The separator waits for the next identifier, so the last element gets none:
            // "(10)AB(17)250101" gives 10AB, unit 29, then 17250101. An unknown identifier has
            // flag -1 and brings no separator.
            if (previousVariable == 1) out.push_back(29);
            out += ai;
            previousVariable = flag;
            ai.clear();
            inside = false;
        } else if (inside) {
            if (ai.size() < 4) ai.push_back(c);
        } else {
            out.push_back(c);
        }
    }
    return out;
}
