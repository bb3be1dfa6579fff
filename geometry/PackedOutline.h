#pragma once

#include <QPainterPath>
#include <QTransform>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// A built outline kept in few bytes: every point's coordinates as the doubles they
// were, the element kinds two bits each, the fill rule, in one block of the C heap sized
// to them. A painter path spends 24 bytes an element and 104 of its own; a star of 49
// elements keeps 816 bytes here instead of about 1.3 kB. The painter path is built again
// when asked, element for element the one packed.
class PackedOutline
{
public:
    PackedOutline() = default;
    // Copies share the block, which never changes once packed: a copy may be read
    // on another thread while the shape packs a new outline.
    PackedOutline(const PackedOutline &other) noexcept;
    PackedOutline &operator=(const PackedOutline &other) noexcept;
    PackedOutline(PackedOutline &&other) noexcept;
    PackedOutline &operator=(PackedOutline &&other) noexcept;
    ~PackedOutline();

    // path packed; null when it has no elements or when building it again would not
    // give its elements (a line to the point it stands on, two moves in a row, a point
    // that is no number): such a path is best kept as it is.
    static PackedOutline of(const QPainterPath &path);
    static bool canPack(const QPainterPath &path);
    // A block of its own in memory this thread takes.
    PackedOutline copiedHere() const;

    bool isNull() const { return !m_block; }
    int elementCount() const;
    // The same points, kinds and fill rule.
    bool operator==(const PackedOutline &other) const;
    bool operator!=(const PackedOutline &other) const { return !(*this == other); }
    // The outline as a painter path of exactly its elements (an empty path when null).
    QPainterPath path() const;
    // path() written into into, which holds held's path (held null: anything else): over
    // its points when held has the same kinds and fill rule, so that a caller writing one
    // outline after another into the same path allocates nothing; else path() assigned.
    void writeInto(QPainterPath &into, const PackedOutline &held) const;
    // transform.map(path()), built mapped in one pass where the elements allow it.
    QPainterPath mapped(const QTransform &transform) const;
    // The bytes of the block, 0 when null.
    std::size_t bytes() const;

private:
    struct Header {
        std::atomic<std::uint32_t> references;
        // The element count, the fill rule in the top bit.
        std::uint32_t countAndRule;
    };
    static_assert(sizeof(Header) == 8, "the points start on a double's boundary");
    static constexpr std::uint32_t kWindingBit = 0x80000000u;
    static std::size_t blockBytes(std::uint32_t count);
    std::uint32_t count() const { return m_block->countAndRule & ~kWindingBit; }
    const double *coordinates() const;
    const std::uint8_t *kinds() const;
    bool sameKindsAs(const PackedOutline &other) const;
    void release() noexcept;
    template <typename Map>
    QPainterPath build(const Map &map) const;

    Header *m_block = nullptr;
};
