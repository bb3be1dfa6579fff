#pragma once

#include <QtGlobal>

// The finaliser of splitmix64: spreads every bit of a key over all bits of the
// result, so that tables taking a slot from the low bits see keys that differ
// only in their high bits (grid columns, ids counting up) spread too. Every step
// is invertible: distinct keys stay distinct.
inline quint64 mixBits(quint64 key)
{
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ULL;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebULL;
    key ^= key >> 31;
    return key;
}
