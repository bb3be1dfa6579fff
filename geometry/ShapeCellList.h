#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

// The squares of a shape index one shape lies over, in one pointer's room. Most
// shapes lie in one square: that square is kept in place. More squares live in an
// array of their own, whose address is kept with its lowest bit set. A list of its
// own per shape (24 bytes of header and the heap's own) cost a drawing of a million
// paths about 50 MB.
template <typename Cell>
class ShapeCellList
{
public:
    using const_iterator = Cell *const *;

    ShapeCellList() = default;
    ~ShapeCellList() { clear(); }
    ShapeCellList(const ShapeCellList &) = delete;
    ShapeCellList &operator=(const ShapeCellList &) = delete;

    template <typename Range>
    void assign(const Range &cells)
    {
        static_assert(alignof(Cell) >= 2, "a square's address keeps its lowest bit free");
        clear();
        const std::size_t count = std::size_t(std::distance(std::begin(cells), std::end(cells)));
        if (count == 1) {
            m_slot = *std::begin(cells);
            return;
        }
        if (count == 0)
            return;
        // The count first, then the squares.
        Cell **block = new Cell *[count + 1];
        block[0] = reinterpret_cast<Cell *>(count);
        std::copy(std::begin(cells), std::end(cells), block + 1);
        m_slot = reinterpret_cast<Cell *>(reinterpret_cast<std::uintptr_t>(block) | kMany);
    }
    void clear()
    {
        if (Cell **block = many())
            delete[] block;
        m_slot = nullptr;
    }
    bool isEmpty() const { return m_slot == nullptr; }
    std::size_t size() const
    {
        if (Cell **block = many())
            return reinterpret_cast<std::size_t>(block[0]);
        return m_slot ? 1 : 0;
    }
    const_iterator begin() const
    {
        if (Cell **block = many())
            return block + 1;
        return &m_slot;
    }
    const_iterator end() const { return begin() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    static constexpr std::uintptr_t kMany = 1;
    Cell **many() const
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(m_slot);
        return (bits & kMany) ? reinterpret_cast<Cell **>(bits & ~kMany) : nullptr;
    }

    // The one square, or the tagged array's address, or null.
    Cell *m_slot = nullptr;
};
