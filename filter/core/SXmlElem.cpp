#include "SXmlElem.h"

#include <cstdlib>
#include <cstring>

#include "EDomainError.h"

struct SXmlElem::ChildNode {
    ChildNode* prev;
    ChildNode* next;
    SXmlElem elem;
};

SXmlElem::SXmlElem(const char* name, const char* value, uint32_t kind)
    : m_name(name), m_value(value), m_kind(kind), m_depth(1), m_attrs(nullptr), m_attrCount(0),
      m_head(nullptr), m_tail(nullptr), m_childCount(0), m_cdataLength(0), m_cdata(nullptr), m_ownNode(nullptr)
{
}

SXmlElem::SXmlElem(const SXmlElem& other) : SXmlElem()
{
    Assign(other);
}

SXmlElem& SXmlElem::operator=(const SXmlElem& other)
{
    if (this != &other) Assign(other);
    return *this;
}

SXmlElem::~SXmlElem() { FreeAll(); }

void SXmlElem::FreeAll()
{
    ChildNode* n = m_head;
    while (n) { ChildNode* next = n->next; delete n; n = next; }
    m_head = m_tail = nullptr;
    m_childCount = 0;
    if (m_attrs) {
        for (uint32_t i = 0; i < kAttrBuckets; ++i) {
            SXmlAttr* a = m_attrs[i];
            while (a) { SXmlAttr* next = a->next; delete a; a = next; }
        }
        delete[] m_attrs;
        m_attrs = nullptr;
    }
    m_attrCount = 0;
    std::free(m_cdata);
    m_cdata = nullptr;
    m_cdataLength = 0;
}

void SXmlElem::Clear()
{
    FreeAll();
    m_depth = 0;
}

void SXmlElem::Assign(const SXmlElem& other)
{
    if (this == &other) return;
    FreeAll();
    m_kind = other.m_kind;
    m_depth = other.m_depth;
    if (other.m_kind == CData) {
        m_name.Clear();
        m_value.Clear();
        if (other.m_cdataLength) {
            m_cdata = static_cast<char*>(std::malloc(other.m_cdataLength));
            std::memcpy(m_cdata, other.m_cdata, other.m_cdataLength);
            m_cdataLength = other.m_cdataLength;
        }
        return;
    }
    m_name.Assign(other.m_name);
    m_value.Assign(other.m_value);
    for (SXmlAttr* a = other.FirstAttribute(); a; a = other.NextAttribute(a)) SetAttr(a->key.CStr(), a->value.CStr());
    for (SXmlElem* c = other.FirstChild(); c; c = other.NextChild(c)) AppendChildCopy(*c);
}

SXmlElem* SXmlElem::AppendChildCopy(const SXmlElem& node)
{
    ChildNode* n = new ChildNode{m_tail, nullptr, SXmlElem()};
    n->elem.Assign(node);
    n->elem.m_ownNode = n;
    if (m_tail) m_tail->next = n; else m_head = n;
    m_tail = n;
    ++m_childCount;
    return &n->elem;
}

SXmlElem* SXmlElem::AddElement(const char* name, const char* value, uint32_t kind)
{
    SXmlElem node(name, value, kind);
    node.m_depth = m_depth + 1;
    return AppendChildCopy(node);
}

SXmlElem* SXmlElem::AddText(const char* bytes, uint32_t length)
{
    SXmlElem* c = AddElement("", "", CData);
    if (bytes && length) {
        c->m_cdata = static_cast<char*>(std::malloc(length));
        std::memcpy(c->m_cdata, bytes, length);
        c->m_cdataLength = length;
    }
    return c;
}

SXmlElem* SXmlElem::FirstChild() const { return m_head ? &m_head->elem : nullptr; }

SXmlElem* SXmlElem::NextChild(const SXmlElem* child) const
{
    if (!child || !child->m_ownNode || !child->m_ownNode->next) return nullptr;
    return &child->m_ownNode->next->elem;
}

SXmlElem* SXmlElem::FindChild(const char* name) const
{
    for (SXmlElem* c = FirstChild(); c; c = NextChild(c))
        if (c->m_name.Compare(name) == 0) return c;
    return nullptr;
}

SXmlElem* SXmlElem::FindNextChild(const SXmlElem* after, const char* name) const
{
    for (SXmlElem* c = NextChild(after); c; c = NextChild(c))
        if (c->m_name.Compare(name) == 0) return c;
    return nullptr;
}

SXmlElem* SXmlElem::RemoveChild(SXmlElem* child)
{
    if (!child || !child->m_ownNode) return nullptr;
    ChildNode* n = child->m_ownNode;
    ChildNode* next = n->next;
    if (n->prev) n->prev->next = n->next; else m_head = n->next;
    if (n->next) n->next->prev = n->prev; else m_tail = n->prev;
    --m_childCount;
    delete n;
    return next ? &next->elem : nullptr;
}

uint32_t SXmlElem::Bucket(const char* key)
{
    uint64_t h = 0;
    for (const signed char* p = reinterpret_cast<const signed char*>(key); *p; ++p)
        h = (h + uint64_t(int64_t(*p))) * 2u;
    return uint32_t(h) % kAttrBuckets;
}

void SXmlElem::SetAttr(const char* name, const char* value)
{
    if (!name) return;
    if (!m_attrs) {
        m_attrs = new SXmlAttr*[kAttrBuckets];
        for (uint32_t i = 0; i < kAttrBuckets; ++i) m_attrs[i] = nullptr;
    }
    SXmlAttr** link = &m_attrs[Bucket(name)];
    while (*link) {
        if ((*link)->key.Compare(name) == 0) { (*link)->value.AssignCStr(value); return; }
        link = &(*link)->next;
    }
    *link = new SXmlAttr{SString(name), SString(value), nullptr};
    ++m_attrCount;
}

int SXmlElem::HasAttr(const char* name) const
{
    if (!m_attrs || !name) return 0;
    for (SXmlAttr* a = m_attrs[Bucket(name)]; a; a = a->next)
        if (a->key.Compare(name) == 0) return 1;
    return 0;
}

const SString& SXmlElem::PickupAttr(const char* name) const
{
    static const SString empty;
    if (!m_attrs) throw EDomainError(u"SXmlElem::PickupAttr error: No attribute.");
    if (name)
        for (SXmlAttr* a = m_attrs[Bucket(name)]; a; a = a->next)
            if (a->key.Compare(name) == 0) return a->value;
    return empty;
}

SXmlAttr* SXmlElem::FirstAttribute() const
{
    if (!m_attrs) return nullptr;
    for (uint32_t i = 0; i < kAttrBuckets; ++i)
        if (m_attrs[i]) return m_attrs[i];
    return nullptr;
}

SXmlAttr* SXmlElem::NextAttribute(const SXmlAttr* attr) const
{
    if (!attr || !m_attrs) return nullptr;
    if (attr->next) return attr->next;
    for (uint32_t i = Bucket(attr->key.CStr()) + 1; i < kAttrBuckets; ++i)
        if (m_attrs[i]) return m_attrs[i];
    return nullptr;
}

SXmlAttr* SXmlElem::RemoveAttribute(SXmlAttr* attr)
{
    if (!attr || !m_attrs) return nullptr;
    SXmlAttr* next = NextAttribute(attr);
    SXmlAttr** link = &m_attrs[Bucket(attr->key.CStr())];
    while (*link && *link != attr) link = &(*link)->next;
    if (!*link) return nullptr;
    *link = attr->next;
    delete attr;
    --m_attrCount;
    return next;
}

namespace {
void AppendEscaped(SString& out, const SString& text)
{
    const char* run = text.CStr();
    for (const char* p = run;; ++p) {
        const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '"' ? "&vt;" : nullptr;
        if (!entity && *p)
            continue;
        // Plain characters go in runs.
        out.AppendBytes(run, uint32_t(p - run));
        if (!*p)
            break;
        out.AppendCStr(entity);
        run = p + 1;
    }
}

void Indent(SString& out, uint32_t depth)
{
    for (uint32_t i = 1; i < depth; ++i) out.AppendCStr("  ");
}
} // namespace

void SXmlElem::SerializeChildren(SString& out) const
{
    static const char* const opening[] = {"<", "<?", "<!--", "<![CDATA[", "<!"};
    static const char* const closing[] = {"", "?>", "-->", "]]>", ">"};
    for (SXmlElem* c = FirstChild(); c; c = NextChild(c)) {
        uint32_t kind = c->m_kind <= Markup ? c->m_kind : Markup;
        Indent(out, c->m_depth);
        out.AppendCStr(opening[kind]);
        if (kind == CData) {
            out.AppendBytes(c->m_cdata, c->m_cdataLength);
        } else {
            // Names stand as read: only values and text are escaped (a name is never decoded).
            out.Append(c->m_name);
            for (SXmlAttr* a = c->FirstAttribute(); a; a = c->NextAttribute(a)) {
                out.AppendChar(' ');
                out.Append(a->key);
                out.AppendCStr(" = \"");
                AppendEscaped(out, a->value);
                out.AppendChar('"');
            }
        }
        if (kind == Element) out.AppendCStr((c->m_childCount || !c->m_value.IsEmpty()) ? ">" : "/>");
        else out.AppendCStr(closing[kind]);
        bool emptyValue = c->m_value.IsEmpty();
        if (emptyValue) out.AppendCStr("\r\n");
        if (kind == CData) continue;
        if (emptyValue) c->SerializeChildren(out);
        else AppendEscaped(out, c->m_value);
        if (!c->m_childCount && emptyValue) continue;
        if (emptyValue) Indent(out, c->m_depth);
        out.AppendCStr("</");
        out.Append(c->m_name);
        out.AppendCStr(">\r\n");
    }
}
