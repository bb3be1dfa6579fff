#pragma once

#include <QPainterPath>
#include <QTransform>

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
    PackedOutline(const PackedOutline &other);
    PackedOutline &operator=(const PackedOutline &other);
    PackedOutline(PackedOutline &&) noexcept = default;
    PackedOutline &operator=(PackedOutline &&) noexcept = default;

    // path packed; null when it has no elements or when building it again would not
    // give its elements (a line to the point it stands on, two moves in a row, a point
    // that is no number): such a path is best kept as it is.
    static PackedOutline of(const QPainterPath &path);
    static bool canPack(const QPainterPath &path);

    bool isNull() const { return !m_block; }
    int elementCount() const;
    // The outline as a painter path of exactly its elements (an empty path when null).
    QPainterPath path() const;
    // transform.map(path()), built mapped in one pass where the elements allow it.
    QPainterPath mapped(const QTransform &transform) const;
    // The bytes of the block, 0 when null.
    std::size_t bytes() const;

private:
    struct Header {
        std::uint32_t count;
        std::uint8_t fillRule;
        std::uint8_t unused[3];
    };
    static_assert(sizeof(Header) == 8, "the points start on a double's boundary");
    static_assert(offsetof(Header, fillRule) == 4, "the count comes first");
    struct Release {
        void operator()(Header *block) const noexcept;
    };
    static std::size_t blockBytes(std::uint32_t count);
    const double *coordinates() const;
    const std::uint8_t *kinds() const;
    template <typename Map>
    QPainterPath build(const Map &map) const;

    std::unique_ptr<Header, Release> m_block;
};
