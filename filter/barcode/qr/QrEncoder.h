#pragma once
// QR Code encoder: from text to the module matrix of one version, level and mask.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QrOptions.h"

class QrEncoder {
public:
    QrEncoder(QrLevel level, QrMode content);
    ~QrEncoder();
    // False when a character does not fit the content type.
    bool SetText(const std::u16string& text);
    // The smallest version that holds the text, searching from the group of the
    // requested version on; 0 when none does.
    int FindQrVersion(int requested);
    // Automatic content only: from now on segments the text in the fewest bits
    // (for a text the usual pairwise merge leaves too long). False when the content
    // type is fixed.
    bool UseShortestSegmentation();
    // Dark modules [column * n + row]; a mask outside 0..7 is chosen by penalty
    // and written back.
    std::vector<uint8_t> FormatQrMatrix(int version, int& mask);

    static int DataCodewords(int version, QrLevel level);
    static std::vector<int> AlignmentPositions(int version);
    static int QrMaskPenalty(const std::vector<uint8_t>& dark, int n);

private:
    struct Units;
    bool EncodeQrSourceData(int group, std::vector<bool>& out) const;
    struct Segments;
    void MergePairwise(int group, Segments& segs) const;
    void SegmentShortest(int group, Segments& segs) const;
    std::vector<uint8_t> Codewords(int version);

    QrLevel m_level;
    QrMode m_content;
    std::unique_ptr<Units> m_units;
    std::vector<bool> m_stream;
    int m_streamGroup = -1;
    bool m_shortest = false;
};
