#pragma once

class CSVGDocument;
class CSVGElement;
class DocumentIds;

// Copies an element and its subtree into another drawing in memory: element for
// element what writing the subtree as text and reading that text below the same
// parent gives. The attributes as they are written (none with an empty value), the
// character data as reading keeps it, ids entered in the target's table (a generated
// one for an element without), style sheets parsed; "use" targets and paint servers
// are found by id in the target, as after a reading.
class ElementTreeCopy
{
public:
    // The copy, appended below parent (the target itself or one of its elements); null
    // when the target makes no element of the source's tag, or parent is source or
    // lies below it.
    static CSVGElement *copy(const CSVGElement &source, CSVGDocument &target, CSVGElement *parent);

private:
    explicit ElementTreeCopy(CSVGDocument &target);
    CSVGElement *copyElement(const CSVGElement &source, CSVGElement *parent, bool preserving);
    static void copyAttributes(const CSVGElement &source, CSVGElement &element);

    CSVGDocument &m_target;
    DocumentIds &m_ids;
};
