#include "SPointList.h"

#include <utility>

int ComparePointX(const GPoint* a, const GPoint* b) { return b->x > a->x ? 1 : 0; }
int ComparePointY(const GPoint* a, const GPoint* b) { return b->y > a->y ? 1 : 0; }

void SPointList::Sort(int32_t ascending, PointCompareFn cmp)
{
    compare = cmp;
    const uint32_t count = GetCount();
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
        Node* m = sortArray[ascending == 0 ? k : count + 1 - k];
        LinkAfter(tail, m);
        tail = m;
    }
    delete[] sortArray;
    sortArray = nullptr;
}

// Partitioning as the classic middle-pivot scheme; the smaller part is sorted
// by recursion and the larger one by the loop, so the depth stays logarithmic.
// Each part is sorted independently, so the order equals left-first recursion.
void SPointList::QuickSort(uint32_t lo, uint32_t hi)
{
    Node** a = sortArray;
    while (lo < hi) {
        const uint32_t mid = uint32_t((uint64_t(lo) + hi) / 2);
        std::swap(a[mid], a[lo]);
        Node* pivot = a[lo];
        uint64_t i = lo;
        int64_t j = int64_t(hi) + 1;
        for (;;) {
            do { ++i; } while (i <= hi && compare(&pivot->elem, &a[i]->elem));
            do { --j; } while (j >= int64_t(lo) && compare(&a[j]->elem, &pivot->elem));
            if (int64_t(i) >= j) break;
            std::swap(a[i], a[j]);
        }
        a[lo] = a[j];
        a[j] = pivot;
        const uint32_t pj = uint32_t(j);
        // Left part lo..pj-1, right part pj+1..hi.
        if (pj - lo < hi - pj) {
            if (lo < pj) QuickSort(lo, pj - 1);
            lo = pj + 1;
        } else {
            if (pj < hi) QuickSort(pj + 1, hi);
            if (pj == lo) return;
            hi = pj - 1;
        }
    }
}
