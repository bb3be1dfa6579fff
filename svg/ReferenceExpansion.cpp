#include "ReferenceExpansion.h"

#include "CSVGElement.h"
#include "CSVGElementUse.h"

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

CSVGElementUse *asUse(CSVGElement *element)
{
    return element->typeId() == CSVGElementType::Use ? dynamic_cast<CSVGElementUse *>(element) : nullptr;
}

// Element numbers by address, in one array with open addressing: a hash table
// allocating a node for every element cost as much as the passes it served.
class ElementNumbers
{
public:
    explicit ElementNumbers(int expected) { resize(std::size_t(std::max(expected, 8)) * 2); }

    // The number given to element, or -1.
    int find(const CSVGElement *element) const
    {
        for (std::size_t at = slot(element);; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot &s = m_slots[at];
            if (s.element == element)
                return s.number;
            if (!s.element)
                return -1;
        }
    }

    void insert(const CSVGElement *element, int number)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            resize(m_slots.size() * 2);
        place(element, number);
        ++m_used;
    }

private:
    struct Slot {
        const CSVGElement *element = nullptr;
        int number = -1;
    };

    std::size_t slot(const CSVGElement *element) const
    {
        quint64 x = quint64(reinterpret_cast<quintptr>(element));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return std::size_t(x) & (m_slots.size() - 1);
    }

    void place(const CSVGElement *element, int number)
    {
        std::size_t at = slot(element);
        while (m_slots[at].element)
            at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = Slot{element, number};
    }

    void resize(std::size_t atLeast)
    {
        std::size_t size = 16;
        while (size < atLeast)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot &s : old) {
            if (s.element)
                place(s.element, s.number);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// The drawing as the passes walk it: every element reached from the top through children
// and references, numbered once, each reference's target found once. A pass then follows
// numbers; looking targets up by their ids and keeping a table of every element on each
// pass made the passes over a large drawing cost more than reading it.
class ReferenceGraph
{
public:
    struct Node {
        CSVGElement *element;
        CSVGElementUse *use; // when the element is a reference
        int firstChild = 0;  // into children()
        int childCount = 0;
        int target = -1;     // the reference's target when it was numbered
        int treeDepth = -1;  // a reference's levels below the top, once asked
        bool definitions = false;
    };

    ReferenceGraph(CSVGElement *top, int elements) : m_numbers(elements)
    {
        m_nodes.reserve(std::size_t(elements));
        m_children.reserve(std::size_t(elements));
        number(top);
        // Numbering in order: each node's children are numbered, then its target, while
        // the nodes numbered so far are taken one after another.
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            CSVGElement *element = m_nodes[i].element;
            const int count = element->childCount();
            const int first = int(m_children.size());
            for (int c = 0; c < count; ++c)
                m_children.push_back(number(element->childAt(static_cast<quint32>(c))));
            m_nodes[i].firstChild = first;
            m_nodes[i].childCount = count;
            if (CSVGElementUse *use = m_nodes[i].use) {
                if (CSVGElement *target = use->target())
                    m_nodes[i].target = number(target);
            }
        }
    }

    int size() const { return int(m_nodes.size()); }
    Node &node(int index) { return m_nodes[std::size_t(index)]; }
    int child(const Node &node, int k) const { return m_children[std::size_t(node.firstChild + k)]; }
    // The target a reference shows now: none once it is left out.
    int shownTarget(const Node &node) const { return node.use && !node.use->isLeftOut() ? node.target : -1; }
    int referenceDepth(int index, const CSVGElement *top)
    {
        Node &n = node(index);
        if (n.treeDepth < 0)
            n.treeDepth = treeDepth(n.element, top);
        return n.treeDepth;
    }

private:
    int number(CSVGElement *element)
    {
        const int found = m_numbers.find(element);
        if (found >= 0)
            return found;
        const int index = int(m_nodes.size());
        m_numbers.insert(element, index);
        Node node{element, asUse(element)};
        node.definitions = element->typeId() == CSVGElementType::Defs;
        m_nodes.push_back(node);
        return index;
    }

    std::vector<Node> m_nodes;
    std::vector<int> m_children;
    ElementNumbers m_numbers;
};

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
    Pass(ReferenceGraph &graph, CSVGElement *top, bool cutting, int deepest, quint64 largestTarget)
        : m_graph(graph), m_top(top), m_cutting(cutting), m_deepest(deepest), m_largestTarget(largestTarget),
          m_measured(std::size_t(graph.size())), m_seen(std::size_t(graph.size()), false)
    {
    }

    ReferenceExpansion::Outcome run()
    {
        ReferenceExpansion::Outcome outcome;
        std::vector<Frame> stack;
        enter(stack, 0);
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const ReferenceGraph::Node &node = m_graph.node(frame.node);
            if (frame.next < node.childCount) {
                const int child = m_graph.child(node, frame.next++);
                if (!m_seen[std::size_t(child)])
                    enter(stack, child);
                continue;
            }
            if (!frame.targetDone) {
                frame.targetDone = true;
                const int target = m_graph.shownTarget(node);
                if (target >= 0 && !m_seen[std::size_t(target)]) {
                    enter(stack, target);
                    continue;
                }
            }
            const int finished = frame.node;
            stack.pop_back();
            finish(finished, outcome);
        }
        const Measured &top = m_measured.front();
        outcome.instances = top.instances;
        outcome.shownAgain = top.shownAgain;
        outcome.depth = top.depth;
        return outcome;
    }

    // The most elements one element holding references showed through them.
    quint64 largestShown() const { return m_largestShown; }

private:
    struct Frame {
        int node;
        int next = 0;
        bool targetDone = false;
    };

    void enter(std::vector<Frame> &stack, int node)
    {
        m_seen[std::size_t(node)] = true;
        stack.push_back(Frame{node});
    }

    void finish(int index, ReferenceExpansion::Outcome &outcome)
    {
        const ReferenceGraph::Node &node = m_graph.node(index);
        Measured own;
        bool holdsShown = false;
        for (int i = 0; i < node.childCount; ++i) {
            const int childIndex = m_graph.child(node, i);
            const ReferenceGraph::Node &childNode = m_graph.node(childIndex);
            Measured child = m_measured[std::size_t(childIndex)];
            // Definitions are shown only through the references to them.
            if (node.definitions)
                child = Measured();
            // The references that would make this element show too much are left out in
            // order, the first kept: a group of many references to one large target keeps
            // showing some of it.
            CSVGElementUse *use = childNode.use;
            if (m_cutting && use && m_graph.shownTarget(childNode) >= 0 &&
                add(own.shownAgain, child.shownAgain) > m_largestTarget) {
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
        if (CSVGElementUse *use = node.use) {
            const int target = m_graph.shownTarget(node);
            if (target >= 0) {
                const Measured &shown = m_measured[std::size_t(target)];
                // Not finished: the target holds this reference, which would show itself.
                const bool leadsBack = !shown.finished;
                const bool tooDeep = m_graph.referenceDepth(index, m_top) + 1 + shown.depth > m_deepest;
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
        if (holdsShown && node.element != m_top)
            m_largestShown = std::max(m_largestShown, own.shownAgain);
        m_measured[std::size_t(index)] = own;
    }

    ReferenceGraph &m_graph;
    CSVGElement *m_top;
    bool m_cutting;
    int m_deepest;
    quint64 m_largestTarget;
    quint64 m_largestShown = 0;
    std::vector<Measured> m_measured;
    std::vector<bool> m_seen;
};

} // namespace

ReferenceExpansion::Outcome ReferenceExpansion::measure(CSVGElement *top)
{
    if (!top)
        return Outcome();
    ReferenceGraph graph(top, 0);
    return Pass(graph, top, false, std::numeric_limits<int>::max(), kSaturated).run();
}

ReferenceExpansion::Outcome ReferenceExpansion::limit(CSVGElement *top, int deepest, quint64 mostShownAgain)
{
    const int elements = top ? elementsWithReferences(top) : 0;
    if (elements == 0)
        return Outcome();
    ReferenceGraph graph(top, elements);
    // Targets larger than the whole limit go first; while the drawing still shows too
    // much, ever smaller ones follow, until no target shows more than itself.
    // The next bound shrinks the largest showing element at least by the share the
    // drawing is over the limit, and at least by half: a few passes, each of all elements.
    quint64 largestTarget = mostShownAgain;
    Pass first(graph, top, true, deepest, largestTarget);
    Outcome outcome = first.run();
    quint64 largestShown = first.largestShown();
    int leftOut = outcome.referencesLeftOut;
    while (outcome.shownAgain > mostShownAgain && largestTarget > 0) {
        const double share = double(mostShownAgain) / double(outcome.shownAgain);
        largestTarget = std::min(largestTarget / 2, quint64(double(largestShown) * share));
        Pass pass(graph, top, true, deepest, largestTarget);
        outcome = pass.run();
        largestShown = pass.largestShown();
        leftOut += outcome.referencesLeftOut;
    }
    outcome.referencesLeftOut = leftOut;
    return outcome;
}
