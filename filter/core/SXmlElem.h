#pragma once
#include <cstdint>
#include <memory>

#include "SString.h"

class SXmlStore;

// One attribute of a node: an entry of the node's attribute array, which keeps the
// entries in bucket order. Iterate with SXmlElem::FirstAttribute / NextAttribute;
// adding an attribute to the node, or a sibling after it, may move the array.
struct SXmlAttr {
    uint32_t name;     // index in the document's name table
    uint32_t value;    // offset of the value's zero-terminated bytes in the node's block, or
                       // with the top bit an index in the document's table
    uint32_t length;   // of the value
};

// A node of the filter's XML DOM: element, instruction, comment, CDATA or other markup.
// The nodes of one document share its store: names are held once there, nodes come
// from its chunks; each node keeps its attributes and their values in one block.
class SXmlElem {
public:
    enum Kind : uint32_t { Element = 0, Instruction = 1, Comment = 2, CData = 3, Markup = 4 };
    static constexpr uint32_t kAttrBuckets = 11;

    SXmlElem(const char* name = "", const char* value = "", uint32_t kind = Element);
    SXmlElem(const SXmlElem& other);
    SXmlElem& operator=(const SXmlElem& other);
    virtual ~SXmlElem();

    void Clear();
    void Assign(const SXmlElem& other);

    SXmlElem* AddElement(const char* name, const char* value, uint32_t kind);
    SXmlElem* AddText(const char* bytes, uint32_t length);
    SXmlElem* FirstChild() const { return m_first; }
    SXmlElem* NextChild(const SXmlElem* child) const;
    SXmlElem* FindChild(const char* name) const;
    SXmlElem* FindNextChild(const SXmlElem* after, const char* name) const;
    SXmlElem* RemoveChild(SXmlElem* child);
    uint32_t ChildCount() const { return m_childCount; }

    void SetAttr(const char* name, const char* value);
    int HasAttr(const char* name) const;
    // A copy of the value. Throws EDomainError when the node has no attribute map at all.
    SString PickupAttr(const char* name) const;
    SXmlAttr* FirstAttribute() const;
    SXmlAttr* NextAttribute(const SXmlAttr* attr) const;
    const SString& AttributeName(const SXmlAttr* attr) const;
    SString AttributeValue(const SXmlAttr* attr) const;
    SXmlAttr* RemoveAttribute(SXmlAttr* attr);

    const SString& Name() const;
    const SString& Value() const;
    void SetValue(const char* value);
    uint32_t Kind() const { return m_kind; }
    uint32_t Depth() const { return m_depth; }
    void SetDepth(uint32_t depth) { m_depth = depth; }
    int HasChildren() const { return m_childCount != 0; }
    uint32_t CDataLength() const { return m_kind == CData ? m_cdataLength : 0; }
    const char* CDataBytes() const { return m_kind == CData ? m_cdata : nullptr; }

    // Writes this node's children as text (no byte-order mark).
    void SerializeChildren(SString& out) const;

protected:
    friend class SXmlDoc;
    friend class SXmlReader;
    friend class SXmlStore;
    struct AttrBlock;
    static uint32_t Bucket(const char* key);

    // A node of the given store (its memory taken from there).
    SXmlElem(SXmlStore* store, uint32_t name, uint32_t kind, uint32_t depth);
    SXmlElem* AddChild(uint32_t name, uint32_t kind);
    // The attribute of a name index; value bytes up to valueLength.
    void SetAttrAt(uint32_t name, const char* value, uint32_t valueLength);
    // Whether a value would be held in the document's table rather than in a block.
    static bool SharesValue(const SXmlStore& store, const char* value, uint32_t length);
    // Enters an attribute where its bucket puts it; the array has room for it.
    void InsertAttr(uint32_t name, uint32_t value, uint32_t length);
    void SetValueBytes(const char* bytes, uint32_t length);
    void SetCData(const char* bytes, uint32_t length);
    const char* AttrText(const SXmlAttr* attr) const;
    SXmlAttr* FindAttr(const char* name) const;
    // Creates the attribute block with room for count values of text bytes in all
    // (zeros included), unless there is one.
    void ReserveAttrs(uint32_t count, uint32_t text);
    // Trims the attribute block to its content (the node's attributes are complete).
    void FitAttrs();
    // Bytes that SerializeChildren writes; at most UINT64_MAX.
    uint64_t SerializedLength() const;
    // Writes what SerializeChildren writes into a buffer of SerializedLength() bytes.
    uint32_t WriteChildrenTo(char* buffer) const;
    template <typename Sink> void WriteChildren(Sink& out) const;
    void FreeOwn();
    void FreeChildren();
    SXmlElem* CopyInto(SXmlElem* parent) const;

    SXmlStore* m_store;
    SXmlElem* m_parent;
    SXmlElem* m_first;
    SXmlElem* m_last;
    SXmlElem* m_prev;
    SXmlElem* m_next;
    AttrBlock* m_attrs;       // created on first use
    std::unique_ptr<SString> m_value; // only when not empty; a node frees it with its destructor
    char* m_cdata;
    uint32_t m_cdataLength;
    uint32_t m_name;
    uint32_t m_kind;
    uint32_t m_depth;
    uint32_t m_childCount;
    bool m_ownsStore;
};
