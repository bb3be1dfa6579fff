#include "ReferenceExpansion.h"

#include "CSVGElement.h"
#include "CSVGElementUse.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr quint64 kSaturated = std::numeric_limits<quint64>::max() / 4;

quint64 add(quint64 a, quint64 b)
{
    return std::min(kSaturated, a + b);
}

int treeDepth(const CSVGElement *element, const CSVGElement *top)
{
    int depth = 0;
    for (const CSVGElement *walk = element; walk && walk != top; walk = walk->parent())
        ++depth;
    return depth;
}

// The number of elements under top, top included; 0 when none of them is a reference.
int elementsWithReferences(CSVGElement *top)
{
    std::vector<CSVGElement *> pending{top};
    int count = 0;
    bool references = false;
    while (!pending.empty()) {
        CSVGElement *element = pending.back();
        pending.pop_back();
        ++count;
        references = references || element->typeId() == CSVGElementType::Use;
        for (int i = 0; i < element->childCount(); ++i)
            pending.push_back(element->childAt(static_cast<quint32>(i)));
    }
    return references ? count : 0;
}

struct Measured {
    bool finished = false;
    quint64 instances = 1;
    quint64 shownAgain = 0; // of the instances, those shown through references
    int depth = 0;
};

// One pass over the drawing with its references followed, each element once: children and
// targets are measured before the element that holds them, without recursion. With
// cutting on, a reference is left out when its target leads back into the walk, when it
// would make the reference deeper than deepest, or the element holding it show more than
// largestTarget elements through references.
class Pass
{
public:
    // elements: how many the walk will see, so that its table is sized once.
    Pass(CSVGElement *top, bool cutting, int deepest, quint64 largestTarget, int elements = 0)
        : m_top(top), m_cutting(cutting), m_deepest(deepest), m_largestTarget(largestTarget)
    {
        if (elements > 0)
            m_seen.reserve(elements);
    }

    ReferenceExpansion::Outcome run()
    {
        ReferenceExpansion::Outcome outcome;
        std::vector<Frame> stack;
        enter(stack, m_top);
        while (!stack.empty()) {
            Frame &frame = stack.back();
            CSVGElement *element = frame.element;
            if (frame.next < element->childCount()) {
                CSVGElement *child = element->childAt(static_cast<quint32>(frame.next++));
                if (!m_seen.contains(child))
                    enter(stack, child);
                continue;
            }
            if (!frame.targetDone) {
                frame.targetDone = true;
                if (auto *use = asUse(element)) {
                    CSVGElement *target = use->target();
                    if (target && !m_seen.contains(target)) {
                        enter(stack, target);
                        continue;
                    }
                }
            }
            finish(element, outcome);
            stack.pop_back();
        }
        const Measured top = m_seen.value(m_top);
        outcome.instances = top.instances;
        outcome.shownAgain = top.shownAgain;
        outcome.depth = top.depth;
        return outcome;
    }

    // The most elements one element holding references showed through them.
    quint64 largestShown() const { return m_largestShown; }

private:
    struct Frame {
        CSVGElement *element;
        int next = 0;
        bool targetDone = false;
    };

    static CSVGElementUse *asUse(CSVGElement *element)
    {
        return element->typeId() == CSVGElementType::Use ? dynamic_cast<CSVGElementUse *>(element) : nullptr;
    }

    void enter(std::vector<Frame> &stack, CSVGElement *element)
    {
        m_seen.insert(element, Measured());
        stack.push_back(Frame{element});
    }

    void finish(CSVGElement *element, ReferenceExpansion::Outcome &outcome)
    {
        Measured own;
        bool holdsShown = false;
        for (int i = 0; i < element->childCount(); ++i) {
            CSVGElement *node = element->childAt(static_cast<quint32>(i));
            Measured child = m_seen.value(node);
            // Definitions are shown only through the references to them.
            if (element->typeId() == CSVGElementType::Defs)
                child = Measured();
            // The references that would make this element show too much are left out in
            // order, the first kept: a group of many references to one large target keeps
            // showing some of it.
            CSVGElementUse *use = asUse(node);
            if (m_cutting && use && use->target() && add(own.shownAgain, child.shownAgain) > m_largestTarget) {
                use->setLeftOut(true);
                ++outcome.referencesLeftOut;
                child = Measured();
            }
            if (use && !use->isLeftOut())
                holdsShown = true;
            own.instances = add(own.instances, child.instances);
            own.shownAgain = add(own.shownAgain, child.shownAgain);
            own.depth = std::max(own.depth, child.depth + 1);
        }
        if (CSVGElementUse *use = asUse(element)) {
            if (CSVGElement *target = use->target()) {
                const Measured shown = m_seen.value(target);
                // Not finished: the target holds this reference, which would show itself.
                const bool leadsBack = !shown.finished;
                const bool tooDeep = treeDepth(use, m_top) + 1 + shown.depth > m_deepest;
                if (m_cutting && (leadsBack || tooDeep)) {
                    use->setLeftOut(true);
                    ++outcome.referencesLeftOut;
                } else if (!leadsBack) {
                    own.instances = add(own.instances, shown.instances);
                    own.shownAgain = add(own.shownAgain, shown.instances);
                    own.depth = std::max(own.depth, shown.depth + 1);
                    holdsShown = true;
                }
            }
        }
        own.finished = true;
        if (holdsShown && element != m_top)
            m_largestShown = std::max(m_largestShown, own.shownAgain);
        m_seen.insert(element, own);
    }

    CSVGElement *m_top;
    bool m_cutting;
    int m_deepest;
    quint64 m_largestTarget;
    quint64 m_largestShown = 0;
    QHash<CSVGElement *, Measured> m_seen;
};

} // namespace

ReferenceExpansion::Outcome ReferenceExpansion::measure(CSVGElement *top)
{
    if (!top)
        return Outcome();
    return Pass(top, false, std::numeric_limits<int>::max(), kSaturated).run();
}

ReferenceExpansion::Outcome ReferenceExpansion::limit(CSVGElement *top, int deepest, quint64 mostShownAgain)
{
    const int elements = top ? elementsWithReferences(top) : 0;
    if (elements == 0)
        return Outcome();
    // Targets larger than the whole limit go first; while the drawing still shows too
    // much, ever smaller ones follow, until no target shows more than itself.
    // The next bound shrinks the largest showing element at least by the share the
    // drawing is over the limit, and at least by half: a few passes, each of all elements.
    quint64 largestTarget = mostShownAgain;
    Pass first(top, true, deepest, largestTarget, elements);
    Outcome outcome = first.run();
    quint64 largestShown = first.largestShown();
    int leftOut = outcome.referencesLeftOut;
    while (outcome.shownAgain > mostShownAgain && largestTarget > 0) {
        const double share = double(mostShownAgain) / double(outcome.shownAgain);
        largestTarget = std::min(largestTarget / 2, quint64(double(largestShown) * share));
        Pass pass(top, true, deepest, largestTarget, elements);
        outcome = pass.run();
        largestShown = pass.largestShown();
        leftOut += outcome.referencesLeftOut;
    }
    outcome.referencesLeftOut = leftOut;
    return outcome;
}
