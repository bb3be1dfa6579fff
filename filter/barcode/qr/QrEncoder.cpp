// QR Code (Model 2, versions 1 to 40): segmentation, version choice, error
// correction, placement and masking into the barcode's module grid.
#include "QrEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "filter/barcode/AnsiText.h"
#include "filter/barcode/GBarcode.h"

namespace {
// Error-correction codewords per block and block counts, by level L M Q H and version.
const int8_t kEccPerBlock[4][41] = {
    {-1, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
// Column 0 is a placeholder in both tables, so the version can serve as the index directly.
const int8_t kBlocks[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};
// Character-count lengths by mode (numeric, alphanumeric, byte, Kanji) and version group.
const int kCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
const int kModeIndicator[4] = {1, 2, 4, 8};
// Equals 8 * 2956, the data bits that DataCodewords yields for version 40 at level L. A longer
// stream fits no version.
constexpr int kMaxBits = 23648;
// A character's position is its value, 0 to 44, which is why pairs are combined with a factor of
// 45.
const char* const kAlnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

int AlnumValue(unsigned char c)
{
    // strchr would find the terminating zero of the string, so a NUL byte has to be excluded
    // first.
    const char* p = c ? std::strchr(kAlnum, c) : nullptr;
    return p ? static_cast<int>(p - kAlnum) : -1;
}
// Versions 1 to 9, 10 to 26 and 27 to 40 share their character-count lengths; the result is the
// column in kCountBits.
int GroupOf(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

// One character of the text in both of its forms.
struct QrUnit {
    QrMode mode;
    std::string bytes;   // UTF-8, or the Shift JIS pair in Kanji mode
};
struct QrSegment {
    QrMode mode;
    std::vector<QrUnit> units;
    // Counts bytes, so a Kanji character counts as two. QrSegmentBits expects this and halves the
    // length in Kanji mode.
    int Length() const
    {
        int n = 0;
        for (const QrUnit& u : units) n += static_cast<int>(u.bytes.size());
        return n;
    }
};

// Size of a segment with its header. Five digits in group 0 take 4 + 10 + 10 + 7 = 31 bits, five
// alphanumeric characters 4 + 9 + 22 + 6 = 41.
int QrSegmentBits(QrMode mode, int len, int group)
{
    const int count = kCountBits[IndexOf(mode)][group];
    switch (mode) {
    case QrMode::Numeric: return 4 + count + 10 * (len / 3) + (len % 3 == 1 ? 4 : len % 3 == 2 ? 7 : 0);
    case QrMode::Alphanumeric: return 4 + count + 11 * (len / 2) + 6 * (len % 2);
    case QrMode::Byte: return 4 + count + 8 * len;
    default: return 4 + count + 13 * (len / 2);
    }
}

class BitBuffer {
public:
    // Writes the highest bit first. A value that does not fit is refused as a whole, so no part of
    // it remains in the buffer.
    bool AppendQrBits(uint32_t value, int count)
    {
        if (static_cast<int>(bits.size()) + count > kMaxBits) return false;
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
        return true;
    }
    std::vector<bool> bits;
};

// Logarithms and powers of 2 in GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
struct GfTables {
    uint8_t exp[512];
    int log[256];
    GfTables()
    {
        int v = 1;
        for (int i = 0; i < 255; ++i) {
            // The powers are stored twice in a row, so the sum of two logarithms, at most 508, can
            // be looked up without a modulo.
            exp[i] = exp[i + 255] = static_cast<uint8_t>(v);
            log[v] = i;
            // Doubles v and reduces it as soon as it passes 255: 128 becomes 256 ^ 0x11D = 29.
            v = (v << 1) ^ ((v >> 7) * 0x11D);
        }
        exp[510] = exp[511] = 0;
        // Zero has no logarithm. The entry is only a filler, because GfMul returns before reading
        // it.
        log[0] = 0;
    }
};
const GfTables& Gf()
{
    static const GfTables tables;
    return tables;
}

uint8_t GfMul(uint8_t x, uint8_t y)
{
    if (!x || !y) return 0;
    const GfTables& t = Gf();
    return t.exp[t.log[x] + t.log[y]];
}

// Error-correction codewords of one block: the remainder of the block divided by
// the generator.
std::vector<uint8_t> QrReedSolomon(const std::vector<uint8_t>& block, const std::vector<uint8_t>& gen)
{
    // gen holds the coefficients below the leading 1, highest power first, and its length sets the
    // number of correction codewords.
    const size_t ecc = gen.size();
    std::vector<uint8_t> rem(ecc, 0);
    for (uint8_t d : block) {
        // The factor needs the front of the remainder, so it is taken before the shift below drops
        // it.
        const uint8_t factor = d ^ rem[0];
        rem.erase(rem.begin());
        rem.push_back(0);
        for (size_t j = 0; j < ecc; ++j) rem[j] ^= GfMul(gen[j], factor);
    }
    return rem;
}
}  // namespace

// Holds the text's units and the UTF-8 form of each Kanji unit for the byte fallback.
struct QrEncoder::Units {
    // Both lists run in parallel: utf8[i] belongs to list[i].
    std::vector<QrUnit> list;
    std::vector<std::string> utf8;   // per unit
};

QrEncoder::QrEncoder(QrLevel level, QrMode content) : m_level(level), m_content(content) {}

// Splits the text into units, the smallest pieces that can have a mode of their own. It returns
// false as soon as a character does not fit a fixed content mode.
bool QrEncoder::SetText(const std::u16string& text)
{
    m_units.reset(new Units());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        std::u16string one(1, text[i]);
        // Joins a surrogate pair into one code point: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Both halves go into one, so that the UTF-8 conversion sees the whole character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            one.push_back(text[++i]);
        }
        const std::string utf8 = Utf8Of(one);
        const unsigned kanji = QrKanjiOf(c);
        if ((m_content == QrMode::Kanji || m_content >= QrMode::Automatic) && kanji) {
            m_units->list.push_back({QrMode::Kanji, std::string{static_cast<char>(kanji >> 8), static_cast<char>(kanji & 0xFF)}});
            m_units->utf8.push_back(utf8);
            continue;
        }
        // With the content fixed to Kanji, a character without a Kanji code makes the text
        // unencodable.
        if (m_content == QrMode::Kanji) return false;
        // Other characters become one unit per UTF-8 byte, so an accented letter of two bytes
        // gives two units in byte mode.
        for (char b : utf8) {
            const unsigned char u = static_cast<unsigned char>(b);
            const bool digit = u >= '0' && u <= '9', alnum = AlnumValue(u) >= 0;
            QrMode mode = QrMode::Byte;
            if (m_content == QrMode::Numeric || m_content == QrMode::Alphanumeric) mode = m_content;
            else if (m_content >= QrMode::Automatic) mode = digit ? QrMode::Numeric : alnum ? QrMode::Alphanumeric : QrMode::Byte;
            // Applies to fixed modes; under automatic choice the mode was derived from the same
            // two flags and fits.
            if ((mode == QrMode::Numeric && !digit) || (mode == QrMode::Alphanumeric && !alnum)) return false;
            m_units->list.push_back({mode, std::string(1, b)});
            m_units->utf8.push_back(std::string(1, b));
        }
    }
    return true;
}

QrEncoder::~QrEncoder() = default;

struct QrEncoder::Segments {
    std::vector<QrSegment> list;
};

// Shortens a list of single-mode runs by joining neighbours. The outcome depends on the version
// group, because longer count fields make each extra segment dearer.
void QrEncoder::MergePairwise(int group, Segments& all) const
{
    std::vector<QrSegment>& segs = all.list;
    auto bits = [&](const QrSegment& s) { return QrSegmentBits(s.mode, s.Length(), group); };
    auto asByte = [&](std::vector<QrUnit> us) {
        // A Kanji unit in a byte segment is written with its UTF-8 bytes.
        QrSegment s{QrMode::Byte, {}};
        for (QrUnit& u : us) {
            if (u.mode == QrMode::Kanji) {
                // find its UTF-8 form
                for (size_t k = 0; k < m_units->list.size(); ++k)
                    if (m_units->list[k].mode == QrMode::Kanji && m_units->list[k].bytes == u.bytes) {
                        u.bytes = m_units->utf8[k];
                        break;
                    }
            }
            u.mode = QrMode::Byte;
            s.units.push_back(u);
        }
        return s;
    };
    // Replaces the segments a to b by one of the given mode. Later segments move down by b - a, so
    // callers must set their index anew where needed.
    auto join = [&](size_t a, size_t b, QrMode mode) {
        QrSegment merged{mode, segs[a].units};
        for (size_t k = a + 1; k <= b; ++k) merged.units.insert(merged.units.end(), segs[k].units.begin(), segs[k].units.end());
        if (mode == QrMode::Byte) merged = asByte(merged.units);
        segs.erase(segs.begin() + a, segs.begin() + b + 1);
        segs.insert(segs.begin() + a, merged);
    };
    // First pass: numeric next to alphanumeric.
    for (size_t s = 0; s + 1 < segs.size();) {
        const QrMode m0 = segs[s].mode, m1 = segs[s + 1].mode;
        const QrMode N = QrMode::Numeric, A = QrMode::Alphanumeric;
        if (!((m0 == N && m1 == A) || (m0 == A && m1 == N))) {
            ++s;
            continue;
        }
        // A and 1 in group 0 cost 19 + 18 = 37 bits apart and 24 joined, so they are joined. A
        // followed by ten digits costs 67 apart and 74 joined, so those two stay separate.
        const int joined = QrSegmentBits(A, segs[s].Length() + segs[s + 1].Length(), group);
        const int B = bits(segs[s + 1]), C = bits(segs[s]);
        if (B + C <= joined) {
            ++s;
            continue;
        }
        bool left = false, right = false;
        int L = 0, R = 0;
        // Tests whether the left segment is better absorbed by the byte segment before it, with
        // the right one left alone, than joined to its neighbour as alphanumeric.
        if (s >= 1 && segs[s - 1].mode == QrMode::Byte) {
            L = QrSegmentBits(QrMode::Byte, segs[s - 1].Length() + segs[s].Length(), group) + B;
            left = L <= QrSegmentBits(QrMode::Byte, segs[s - 1].Length(), group) + joined;
        }
        // The mirror case: the right segment goes into the byte segment after it.
        if (s + 2 < segs.size() && segs[s + 2].mode == QrMode::Byte) {
            R = QrSegmentBits(QrMode::Byte, segs[s + 1].Length() + segs[s + 2].Length(), group) + C;
            right = R <= QrSegmentBits(QrMode::Byte, segs[s + 2].Length(), group) + joined;
        }
        // Only one side can be taken: the smaller total wins, and a tie goes to the right.
        if (left && right) (R <= L ? left : right) = false;
        if (left) {
            join(s - 1, s, QrMode::Byte);
            // The enlarged byte segment now stands at s - 1, and the scan resumes there. left is
            // set only when s is at least 1, so the index cannot wrap.
            s -= 1;
        } else if (right) {
            join(s + 1, s + 2, QrMode::Byte);
        } else {
            size_t a = s, b = s + 1;
            // Adjoining alphanumeric segments are taken in as well, which saves their headers.
            if (b + 1 < segs.size() && segs[b + 1].mode == A) ++b;
            if (a >= 1 && segs[a - 1].mode == A) --a;
            join(a, b, A);
            // Resumes at the joined segment, which may now pair with the one after it.
            s = a;
        }
    }
    // Second pass: any neighbours into one byte segment when that is shorter.
    for (size_t s = 0; s + 1 < segs.size();) {
        int M = QrSegmentBits(QrMode::Byte, segs[s].Length() + segs[s + 1].Length(), group);
        // A neighbouring byte segment will be absorbed in the same step, so its header is saved;
        // in group 0 that is 4 + 8 = 12 bits for each such neighbour.
        if (s >= 1 && segs[s - 1].mode == QrMode::Byte) M -= 4 + kCountBits[IndexOf(QrMode::Byte)][group];
        if (s + 2 < segs.size() && segs[s + 2].mode == QrMode::Byte) M -= 4 + kCountBits[IndexOf(QrMode::Byte)][group];
        if (M < bits(segs[s]) + bits(segs[s + 1])) {
            size_t a = s, b = s + 1;
            if (b + 1 < segs.size() && segs[b + 1].mode == QrMode::Byte) ++b;
            if (a >= 1 && segs[a - 1].mode == QrMode::Byte) --a;
            join(a, b, QrMode::Byte);
            // Goes back one segment, because the pair before the join has changed and may now be
            // worth joining too.
            s = a > 0 ? a - 1 : 0;
        } else {
            ++s;
        }
    }
}

// Fewest bits over all mode choices per unit: states are the mode of the running
// segment, with the numeric run length mod 3 and the alphanumeric one mod 2 (the
// exact cost of one more character depends on them); a new segment costs its header.
void QrEncoder::SegmentShortest(int group, Segments& all) const
{
    // N0 to N2 hold the digit count modulo 3 and A0 and A1 the character count modulo 2. B and K
    // need no such split, since there the price of a unit does not depend on the run length.
    enum { N0, N1, N2, A0, A1, B, K, kStates };
    static const QrMode kModeOf[kStates] = {QrMode::Numeric, QrMode::Numeric, QrMode::Numeric, QrMode::Alphanumeric,
                                          QrMode::Alphanumeric, QrMode::Byte, QrMode::Kanji};
    const std::vector<QrUnit>& units = m_units->list;
    const size_t n = units.size();
    // Marks an unreachable state. It is far enough below the limit of int for a unit's cost to be
    // added.
    constexpr int kNone = 1 << 30;
    std::vector<int> cost(kStates, kNone);
    std::vector<uint8_t> from(n * kStates, 0);
    std::vector<int> next(kStates);
    for (size_t i = 0; i < n; ++i) {
        const QrUnit& u = units[i];
        int best = kNone, bestState = 0;
        for (int s = 0; s < kStates; ++s)
            if (cost[s] < best) best = cost[s], bestState = s;
        // Before the first unit no state has a cost, so the first segment opens from zero.
        if (i == 0) best = 0;
        std::fill(next.begin(), next.end(), kNone);
        auto take = [&](int to, int cand, uint8_t via) {
            // The strict comparison keeps the earlier candidate on a tie, and extending is tried
            // before opening; equal cost therefore gives fewer segments.
            if (cand < next[to]) {
                next[to] = cand;
                from[i * kStates + to] = via;
            }
        };
        // Continue the running segment, or open a new one after the cheapest state.
        auto extend = [&](int to, int same, int add) {
            if (cost[same] < kNone) take(to, cost[same] + add, uint8_t(same));
        };
        auto open = [&](int to, int add) {
            // The high bit records that a segment opens at this unit; the low seven bits hold the
            // state before it.
            take(to, best + 4 + kCountBits[IndexOf(kModeOf[to])][group] + add, uint8_t(bestState | 0x80));
        };
        if (u.mode == QrMode::Numeric) {
            // Digits cost 4, 3 and 3 bits in turn, which adds up to the 4, 7 and 10 bits of one,
            // two and three digits.
            extend(N1, N0, 4);
            extend(N2, N1, 3);
            extend(N0, N2, 3);
            open(N1, 4);
        }
        // A digit may also run on in alphanumeric mode. For A1 in group 0 this gives 19 + 5 = 24
        // bits, against 19 + 18 = 37 with a numeric segment of its own.
        if (u.mode == QrMode::Numeric || u.mode == QrMode::Alphanumeric) {
            extend(A1, A0, 6);
            extend(A0, A1, 5);
            open(A1, 6);
        }
        if (u.mode == QrMode::Kanji) {
            extend(K, K, 13);
            open(K, 13);
        }
        // In byte mode a Kanji unit is written as UTF-8, so its cost follows from that form and
        // not from the two Shift JIS bytes.
        const int byteBits = 8 * static_cast<int>(u.mode == QrMode::Kanji ? m_units->utf8[i].size() : u.bytes.size());
        extend(B, B, byteBits);
        open(B, byteBits);
        cost.swap(next);
    }
    int state = 0;
    for (int s = 1; s < kStates; ++s)
        if (cost[s] < cost[state]) state = s;
    std::vector<QrMode> modeOf(n);
    std::vector<bool> opens(n);
    // Walks back from the cheapest final state; each entry of from names the state one unit
    // earlier.
    for (size_t i = n; i-- > 0;) {
        modeOf[i] = kModeOf[state];
        const uint8_t f = from[i * kStates + state];
        opens[i] = (f & 0x80) != 0;
        state = f & 0x7F;
    }
    all.list.clear();
    for (size_t i = 0; i < n; ++i) {
        if (opens[i] || all.list.empty()) all.list.push_back({modeOf[i], {}});
        QrUnit u = units[i];
        // The bytes must change together with the mode, otherwise the Shift JIS pair would end up
        // in a byte segment.
        if (u.mode == QrMode::Kanji && modeOf[i] == QrMode::Byte) u.bytes = m_units->utf8[i];
        u.mode = modeOf[i];
        all.list.back().units.push_back(u);
    }
}

// Works only with automatic content and a text that has units. Dropping the stored stream and
// setting its group to -1, which matches no version, makes Codewords encode afresh.
bool QrEncoder::UseShortestSegmentation()
{
    if (m_content < QrMode::Automatic || !m_units || m_units->list.empty()) return false;
    m_shortest = true;
    m_stream.clear();
    m_streamGroup = -1;
    return true;
}

// Encodes the units for one version group. It returns false when a count does not fit its field or
// the stream grows too long, and out is written only on success.
bool QrEncoder::EncodeQrSourceData(int group, std::vector<bool>& out) const
{
    Segments all;
    if (m_shortest) {
        SegmentShortest(group, all);
    } else {
        // Runs of one mode.
        for (size_t i = 0; i < m_units->list.size(); ++i) {
            const QrUnit& u = m_units->list[i];
            if (all.list.empty() || all.list.back().mode != u.mode) all.list.push_back({u.mode, {}});
            all.list.back().units.push_back(u);
        }
        if (m_content >= QrMode::Automatic) MergePairwise(group, all);
    }
    const std::vector<QrSegment>& segs = all.list;
    BitBuffer bb;
    for (const QrSegment& s : segs) {
        std::string data;
        for (const QrUnit& u : s.units) data += u.bytes;
        const int len = static_cast<int>(data.size());
        // The count field counts characters, so the two bytes of a Kanji character count once.
        const int count = s.mode == QrMode::Kanji ? len / 2 : len;
        // In group 0 the byte count has 8 bits, so 256 bytes fail here, and FindQrVersion goes on
        // to the next group with its 16 bits.
        if (count >= (1 << kCountBits[IndexOf(s.mode)][group])) return false;
        if (!bb.AppendQrBits(kModeIndicator[IndexOf(s.mode)], 4) || !bb.AppendQrBits(count, kCountBits[IndexOf(s.mode)][group])) return false;
        bool ok = true;
        switch (s.mode) {
        case QrMode::Numeric:
            for (int i = 0; i < len && ok; i += 3) {
                // Groups of three digits take 10 bits and a rest of two or one takes 7 or 4: 12345
                // becomes 123 in 10 bits and 45 in 7.
                const int n = std::min(3, len - i);
                ok = bb.AppendQrBits(std::atoi(data.substr(i, n).c_str()), n == 3 ? 10 : n == 2 ? 7 : 4);
            }
            break;
        case QrMode::Alphanumeric:
            for (int i = 0; i < len && ok; i += 2) {
                if (i + 1 < len)
                    ok = bb.AppendQrBits(AlnumValue(data[i]) * 45 + AlnumValue(data[i + 1]), 11);
                else
                    ok = bb.AppendQrBits(AlnumValue(data[i]), 6);
            }
            break;
        case QrMode::Byte:
            for (char c : data) ok = ok && bb.AppendQrBits(static_cast<unsigned char>(c), 8);
            break;
        default:
            for (int i = 0; i + 1 < len && ok; i += 2) {
                unsigned v = (static_cast<unsigned char>(data[i]) << 8) | static_cast<unsigned char>(data[i + 1]);
                // Closes the gap between the two Shift JIS ranges, then numbers the rows by 0xC0
                // columns: 0x8260 becomes 0x0120 and so 192 + 32 = 224, which fits in 13 bits.
                v = v <= 0x9FFC ? v - 0x8140 : v - 0xC140;
                ok = bb.AppendQrBits((v >> 8) * 0xC0 + (v & 0xFF), 13);
            }
        }
        if (!ok) return false;
    }
    out = bb.bits;
    return true;
}

int QrEncoder::DataCodewords(int version, QrLevel level)
{
    // Counts the modules left over by the function patterns. Version 7 at level L: 1744 less 140
    // for alignment and 36 for version information is 1568, or 196 codewords; less 2 blocks of 20
    // leaves 156.
    int raw = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int align = version / 7 + 2;
        raw -= (25 * align - 10) * align - 55;
        if (version >= 7) raw -= 36;
    }
    // The division drops the remainder bits, which do not fill a codeword.
    return raw / 8 - kEccPerBlock[IndexOf(level)][version] * kBlocks[IndexOf(level)][version];
}

// Returns the smallest version that holds the text, or 0 when none does, and keeps the stream for
// Codewords. The request only selects the starting group: a request of 5 begins the search at
// version 1.
int QrEncoder::FindQrVersion(int requested)
{
    const int first = requested < 10 ? 0 : requested < 27 ? 1 : 2;
    static const int lo[3] = {1, 10, 27}, hi[3] = {9, 26, 40};
    for (int g = first; g < 3; ++g) {
        std::vector<bool> stream;
        // A failure may come from a count field that is too short, so the next group is still
        // tried.
        if (!EncodeQrSourceData(g, stream)) continue;
        const int need = (static_cast<int>(stream.size()) + 7) / 8;
        for (int v = lo[g]; v <= hi[g]; ++v)
            if (DataCodewords(v, m_level) >= need) {
                m_stream = stream;
                m_streamGroup = g;
                return v;
            }
    }
    return 0;
}

std::vector<int> QrEncoder::AlignmentPositions(int version)
{
    if (version == 1) return {};
    const int count = version / 7 + 2;
    // The step is rounded to an even number; version 32 does not follow the formula, which would
    // give 28. Version 7 has three positions at a step of 16: 6, 22 and 38.
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> pos(count);
    pos[0] = 6;
    // Filled from the far end backwards, so an uneven distance falls between the first two
    // positions: in version 32 it is 28 there and 26 elsewhere.
    for (int i = count - 1, p = version * 4 + 10; i >= 1; --i, p -= step) pos[i] = p;
    return pos;
}

// Completes the bit stream to the version's data capacity, splits it into blocks, adds the error
// correction and interleaves the result.
std::vector<uint8_t> QrEncoder::Codewords(int version)
{
    std::vector<bool> stream = m_stream;
    // A version of another group has count fields of another length, so the stored stream cannot
    // be used for it.
    if (GroupOf(version) != m_streamGroup) EncodeQrSourceData(GroupOf(version), stream);
    const int D = DataCodewords(version, m_level);
    const int room = 8 * D - static_cast<int>(stream.size());
    // The terminator has up to four zero bits, fewer when the stream nearly fills the symbol.
    for (int i = 0; i < std::min(4, room); ++i) stream.push_back(false);
    while (stream.size() % 8) stream.push_back(false);
    std::vector<uint8_t> data;
    for (size_t i = 0; i < stream.size(); i += 8) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>((b << 1) | (stream[i + k] ? 1 : 0));
        data.push_back(b);
    }
    // The pad bytes alternate between 0xEC and 0x11, because the XOR turns each into the other.
    for (uint8_t pad = 0xEC; static_cast<int>(data.size()) < D; pad ^= 0xEC ^ 0x11) data.push_back(pad);

    const int blocks = kBlocks[IndexOf(m_level)][version];
    const int ecc = kEccPerBlock[IndexOf(m_level)][version];
    const int total = DataCodewords(version, m_level) + blocks * ecc;
    // The later blocks are one codeword longer. Version 5 at level Q has 134 codewords in 4
    // blocks: 134 % 4 = 2 gives two short blocks of 33 and two long ones of 34.
    const int shortBlocks = blocks - total % blocks;
    const int shortLen = total / blocks;   // codewords of a short block, ecc included
    // Generator of degree ecc with roots 2^0 .. 2^(ecc-1).
    std::vector<uint8_t> gen(ecc, 0);
    // Starts from the constant 1 and multiplies by one root at a time. The leading 1 is not
    // stored: two correction codewords give x^2 + 3x + 2, stored as 3 and 2.
    gen[ecc - 1] = 1;
    uint8_t root = 1;
    for (int i = 0; i < ecc; ++i) {
        for (int j = 0; j < ecc; ++j) {
            gen[j] = GfMul(gen[j], root);
            // gen[j + 1] must still hold its old value here, so j has to run upward.
            if (j + 1 < ecc) gen[j] ^= gen[j + 1];
        }
        root = GfMul(root, 0x02);
    }
    std::vector<std::vector<uint8_t>> dataBlocks, eccBlocks;
    for (int b = 0, k = 0; b < blocks; ++b) {
        const int len = shortLen - ecc + (b < shortBlocks ? 0 : 1);
        std::vector<uint8_t> dat(data.begin() + k, data.begin() + k + len);
        k += len;
        dataBlocks.push_back(dat);
        eccBlocks.push_back(QrReedSolomon(dat, gen));
    }
    std::vector<uint8_t> out;
    // Takes one codeword from each block in turn. The last round reaches only the long blocks, and
    // the size test skips the short ones.
    for (int i = 0; i <= shortLen - ecc; ++i)
        for (int b = 0; b < blocks; ++b)
            if (i < static_cast<int>(dataBlocks[b].size())) out.push_back(dataBlocks[b][i]);
    for (int i = 0; i < ecc; ++i)
        for (int b = 0; b < blocks; ++b) out.push_back(eccBlocks[b][i]);
    return out;
}

namespace {
// Grid with function marks, [x][y] by column then row (y from the top).
struct QrGrid {
    int n;
    std::vector<uint8_t> dark, function;
    explicit QrGrid(int size) : n(size), dark(size * size, 0), function(size * size, 0) {}
    // Marks the module as reserved as well as setting its colour, so data placement and masking
    // pass over it.
    void Set(int x, int y, bool d)
    {
        dark[x * n + y] = d;
        function[x * n + y] = 1;
    }
    bool IsFunction(int x, int y) const { return function[x * n + y] != 0; }
};

void Finder(QrGrid& g, int cx, int cy)
{
    // Covers the 7 x 7 pattern and its light border. The parts of the border beyond the symbol's
    // edge are skipped.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= g.n || y >= g.n) continue;
            // The ring around the centre sets the colour: 0, 1 and 3 are dark, 2 is light, and 4
            // is the light border.
            const int d = std::max(std::abs(dx), std::abs(dy));
            g.Set(x, y, d != 2 && d != 4);
        }
}

// Format word of level and mask: five data bits followed by ten check bits. Level L with mask 0
// has data 8 and remainder 0x3D6, so 0x23D6, and after the final XOR 0x77C4.
int BchFormat(QrLevel level, int mask)
{
    static const int levelBits[4] = {1, 0, 3, 2};
    const int data = (levelBits[IndexOf(level)] << 3) | mask;
    int rem = data;
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return ((data << 10) | rem) ^ 0x5412;
}

// Writes the 15 format bits twice, so either copy can be read alone. Earlier values are
// overwritten, which lets FormatQrMatrix reserve the places first and fill them later.
void PlaceQrFormatInfo(QrGrid& g, QrLevel level, int mask)
{
    const int bits = BchFormat(level, mask);
    auto bit = [&](int i) { return ((bits >> i) & 1) != 0; };
    // The first copy runs round the top left finder. Row 6 and column 6 are left out because the
    // timing patterns lie there.
    for (int i = 0; i <= 5; ++i) g.Set(8, i, bit(i));
    g.Set(8, 7, bit(6));
    g.Set(8, 8, bit(7));
    g.Set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i) g.Set(14 - i, 8, bit(i));
    // The second copy is divided between the right end of row 8 and the lower end of column 8.
    for (int i = 0; i < 8; ++i) g.Set(g.n - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i) g.Set(8, g.n - 15 + i, bit(i));
    // This module is dark in each symbol, whatever the format bits are.
    g.Set(8, g.n - 8, true);
}

// Tells whether the mask inverts the module at column x and row y. In mask 1 whole rows alternate,
// while mask 2 inverts each third column.
bool MaskBit(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (y / 2 + x / 3) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}
}  // namespace

int QrEncoder::QrMaskPenalty(const std::vector<uint8_t>& dark, int n)
{
    int score = 0;
    // One row or column at a time, 1 dark, with light modules beyond both ends
    // (four before, at least ten after: the pattern window reads that far).
    std::vector<uint8_t> line(static_cast<size_t>(n) + 20, 0);
    // Shifted by four, so cells[-4] to cells[-1] can be read as light modules ahead of the line.
    uint8_t* cells = line.data() + 4;
    // The first pass reads rows and the second columns; the matrix is stored column by column,
    // hence the swapped indices.
    for (int pass = 0; pass < 2; ++pass) {
        for (int a = 0; a < n; ++a) {
            if (pass == 0)
                for (int b = 0; b < n; ++b) cells[b] = dark[static_cast<size_t>(b) * n + a] != 0;
            else
                for (int b = 0; b < n; ++b) cells[b] = dark[static_cast<size_t>(a) * n + b] != 0;
            // Runs of five or more of one colour.
            int run = 1;
            // Goes one step past the end so that a run reaching the edge is scored too. The test b
            // < n keeps that run from continuing into the light border.
            for (int b = 1; b <= n; ++b) {
                if (b < n && cells[b] == cells[b - 1]) {
                    ++run;
                    continue;
                }
                // Five alike score 3, and each further module adds 1, so seven score 5.
                if (run >= 5) score += 3 + (run - 5);
                run = 1;
            }
            // dark light dark dark dark light dark, light (or outside) on both ends
            // and four light modules on one side: a window of modules b - 4 .. b + 10,
            // module b - 4 in bit 14.
            uint32_t w = 0;
            // Loads modules -4 to 9, so that the first step of the loop below completes the window
            // for b = 0.
            for (int i = -4; i < 10; ++i) w = (w << 1) | cells[i];
            for (int b = 0; b + 7 <= n; ++b) {
                w = ((w << 1) | cells[b + 10]) & 0x7FFF;
                // Bits 10 to 4 hold modules b to b + 6 and must read 1011101. The mask 0x808 picks
                // the modules directly before and after them, which must be light.
                if (((w >> 4) & 0x7F) != 0x5D || (w & 0x808) != 0) continue;
                // The top four bits are the modules before the pattern, the low four those after
                // it. Light on both sides still scores 40 only once.
                if ((w >> 11) == 0 || (w & 0xF) == 0) score += 40;
            }
        }
    }
    for (int x = 0; x + 1 < n; ++x) {
        const uint8_t* p = &dark[static_cast<size_t>(x) * n];
        const uint8_t* q = p + n;
        for (int y = 0; y + 1 < n; ++y) {
            const bool c = p[y] != 0;
            // Blocks overlap, so a 3 x 3 area of one colour holds four of them and scores 12.
            if ((p[y + 1] != 0) == c && (q[y] != 0) == c && (q[y + 1] != 0) == c) score += 3;
        }
    }
    int lightCount = 0;
    for (uint8_t d : dark) lightCount += d ? 0 : 1;
    // Whole percent, rounded down: 200 light modules of 441 give 45, which is 5 away from 50 and
    // adds 10 points.
    const int p = lightCount * 100 / (n * n);
    score += 10 * (std::abs(50 - p) / 5);
    return score;
}

// Lays down the function patterns first, then threads the codewords through the free modules and
// masks them last. A mask outside 0 to 7 is replaced by the best one and written back to the
// caller.
std::vector<uint8_t> QrEncoder::FormatQrMatrix(int version, int& mask)
{
    const int n = 4 * version + 17;
    QrGrid g(n);
    // The timing patterns run across the full width and come first, because the finders then
    // overwrite their ends.
    for (int i = 0; i < n; ++i) {
        g.Set(6, i, i % 2 == 0);
        g.Set(i, 6, i % 2 == 0);
    }
    Finder(g, 3, 3);
    Finder(g, n - 4, 3);
    Finder(g, 3, n - 4);
    const std::vector<int> align = AlignmentPositions(version);
    for (size_t i = 0; i < align.size(); ++i)
        for (size_t j = 0; j < align.size(); ++j) {
            // Leaves out the three corners where finder patterns stand.
            if ((i == 0 && j == 0) || (i == 0 && j + 1 == align.size()) || (i + 1 == align.size() && j == 0)) continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    g.Set(align[i] + dx, align[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    PlaceQrFormatInfo(g, m_level, 0);   // reserves the areas
    if (version >= 7) {
        int rem = version;
        // Appends twelve check bits to the version number: version 7 leaves the remainder 0xC94,
        // so the word is 0x7C94.
        for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
        const long bits = (static_cast<long>(version) << 12) | rem;
        for (int i = 0; i < 18; ++i) {
            const bool b = ((bits >> i) & 1) != 0;
            // The two copies are mirror images, each 3 by 6 modules: one left of the top right
            // finder, the other above the bottom left one.
            const int a = n - 11 + i % 3, c = i / 3;
            g.Set(a, c, b);
            g.Set(c, a, b);
        }
    }
    const std::vector<uint8_t> words = Codewords(version);
    std::vector<uint8_t> isData(n * n, 0), bit(n * n, 0);
    size_t k = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Column 6 holds the timing pattern, so from there on the column pairs move one to the
        // left.
        if (right == 6) right = 5;
        for (int vert = 0; vert < n; ++vert)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                // The direction alternates from pair to pair. The side is a multiple of four plus
                // one, so the first pair at the right edge runs upward.
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? n - 1 - vert : vert;
                if (g.IsFunction(x, y)) continue;
                isData[x * n + y] = 1;
                // The free modules may outnumber the bits. Those left over stay 0 but count as
                // data, so the mask still applies to them.
                if (k < words.size() * 8) bit[x * n + y] = (words[k >> 3] >> (7 - (k & 7))) & 1;
                ++k;
            }
    }
    auto apply = [&](int m) {
        // Works on a copy, so each trial starts from the unmasked grid. The format bits go in
        // first, because they take part in the score.
        QrGrid h = g;
        PlaceQrFormatInfo(h, m_level, m);
        std::vector<uint8_t> out(h.dark);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if (isData[x * n + y]) out[x * n + y] = bit[x * n + y] != MaskBit(m, x, y) ? 1 : 0;
        return out;
    };
    if (mask < 0 || mask > 7) {
        int best = -1, bestScore = 0;
        for (int m = 0; m < 8; ++m) {
            const int s = QrMaskPenalty(apply(m), n);
            // The strict comparison lets the lowest mask number win when scores are equal.
            if (best < 0 || s < bestScore) {
                best = m;
                bestScore = s;
            }
        }
        mask = best;
    }
    return apply(mask);
}
