#pragma once
#include <memory>

#include "SList.h"

// A list that owns what its elements point to: each is destroyed with the list, by
// DeleteAll() and by DeleteAt(). Positions and iteration are those of SList<T*>;
// RemoveAll() and RemoveAt() only unlink, for elements handed on to another owner.
template <typename T, typename Deleter = std::default_delete<T>>
class SOwnedList : public SList<T*> {
public:
    using Position = typename SList<T*>::Position;

    SOwnedList() = default;
    SOwnedList(const SOwnedList&) = delete;
    SOwnedList& operator=(const SOwnedList&) = delete;
    ~SOwnedList() { DeleteAll(); }

    Position Adopt(std::unique_ptr<T, Deleter> elem) { return this->AddTail(elem.release()); }

    // Destroys every element, then frees the nodes; the list is left empty.
    void DeleteAll()
    {
        for (Position pos = this->GetHeadPosition(); pos; pos = this->GetNext(pos))
            Destroy(pos);
        this->RemoveAll();
    }

    // Destroys the element at pos and unlinks it; returns the position after it.
    Position DeleteAt(Position pos)
    {
        if (!pos)
            return nullptr;
        Destroy(pos);
        return this->RemoveAt(pos);
    }

private:
    static void Destroy(Position pos)
    {
        if (*pos)
            Deleter()(*pos);
        *pos = nullptr;
    }
};
