/*
 * Sorts a linked list through an array of its node pointers: Sort() fills the array, QuickSort()
 * orders it, and RelinkSorted() rebuilds the links and frees it. The points themselves are not
 * moved.
 */
#include "SPointList.h"

#include "MiddlePivotQuickSort.h"

#include <utility>

int ComparePointX(const GPoint* a, const GPoint* b) { return b->x > a->x ? 1 : 0; }
int ComparePointY(const GPoint* a, const GPoint* b) { return b->y > a->y ? 1 : 0; }

void SPointList::Sort(int32_t ascending, PointCompareFn cmp)
{
    compare = cmp;
    const uint32_t count = GetCount();
    // Entries run from 1 to count, with a null slot at either end.
    sortArray = new Node*[size_t(count) + 2];
    sortArray[0] = nullptr;
    sortArray[count + 1] = nullptr;
    Node* n = nullptr;
    GetHeadNode(n);
    for (uint32_t i = 1; i <= count && n; ++i, n = n->next)
        sortArray[i] = n;
    QuickSort(1, count);
    RelinkSorted(count, ascending);
}

void SPointList::RelinkSorted(uint32_t count, int32_t ascending)
{
    // Detaching every node in turn empties the list without freeing anything.
    Node* n = nullptr;
    GetHeadNode(n);
    while (n) {
        Node* next = n->next;
        Detach(n);
        n = next;
    }
    Node* tail = nullptr;
    for (uint32_t k = 1; k <= count; ++k) {
        // The array is in descending order, so ascending reads it backwards: with 3 entries, k = 1
        // takes entry 3.
        Node* m = sortArray[ascending == 0 ? k : count + 1 - k];
        LinkAfter(tail, m);
        tail = m;
    }
    delete[] sortArray;
    sortArray = nullptr;
}

void SPointList::QuickSort(uint32_t lo, uint32_t hi)
{
    const PointCompareFn cmp = compare;
    MiddlePivotQuickSort(sortArray, lo, hi, [cmp](const Node* x, const Node* y) { return cmp(&x->elem, &y->elem) != 0; });
}
