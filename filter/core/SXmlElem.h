#pragma once
#include <cstdint>
#include "SString.h"

// One attribute of a node; iterate with SXmlElem::FirstAttribute / NextAttribute.
struct SXmlAttr {
    SString key;
    SString value;
    SXmlAttr* next;
};

// A node of the filter's XML DOM: element, instruction, comment, CDATA or other markup.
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
    SXmlElem* FirstChild() const;
    SXmlElem* NextChild(const SXmlElem* child) const;
    SXmlElem* FindChild(const char* name) const;
    SXmlElem* FindNextChild(const SXmlElem* after, const char* name) const;
    SXmlElem* RemoveChild(SXmlElem* child);
    uint32_t ChildCount() const { return m_childCount; }

    void SetAttr(const char* name, const char* value);
    int HasAttr(const char* name) const;
    // Throws EDomainError when the node has no attribute map at all.
    const SString& PickupAttr(const char* name) const;
    SXmlAttr* FirstAttribute() const;
    SXmlAttr* NextAttribute(const SXmlAttr* attr) const;
    const SString& AttributeName(const SXmlAttr* attr) const { return attr->key; }
    const SString& AttributeValue(const SXmlAttr* attr) const { return attr->value; }
    SXmlAttr* RemoveAttribute(SXmlAttr* attr);

    const SString& Name() const { return m_name; }
    const SString& Value() const { return m_value; }
    void SetValue(const char* value) { m_value.AssignCStr(value); }
    uint32_t Kind() const { return m_kind; }
    uint32_t Depth() const { return m_depth; }
    void SetDepth(uint32_t depth) { m_depth = depth; }
    int HasChildren() const { return m_childCount != 0; }
    uint32_t CDataLength() const { return m_cdataLength; }
    const char* CDataBytes() const { return m_cdata; }

    // Writes this node's children as text (no byte-order mark).
    void SerializeChildren(SString& out) const;

protected:
    friend class SXmlDoc;
    struct ChildNode;
    static uint32_t Bucket(const char* key);
    void FreeAll();
    SXmlElem* AppendChildCopy(const SXmlElem& node);

    SString m_name;
    SString m_value;
    uint32_t m_kind;
    uint32_t m_depth;
    SXmlAttr** m_attrs;       // kAttrBuckets chains, created on first use
    uint32_t m_attrCount;
    ChildNode* m_head;
    ChildNode* m_tail;
    uint32_t m_childCount;
    uint32_t m_cdataLength;
    char* m_cdata;
    ChildNode* m_ownNode;     // the list node that holds this element, when it is a child
};
