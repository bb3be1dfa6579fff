/*
 * Builds, copies, searches and writes out a tree of XML nodes whose root owns one SXmlStore that
 * the nodes below it borrow. Names and short attribute values become indices in that store, so
 * matching compares numbers, while longer attribute values lie in a block of the node. Setting an
 * attribute may move that block and adding a sibling may trim it, so entry pointers don't outlast
 * such calls. Text output runs through one template with different sinks, so measuring and writing
 * follow the same path. Teardown frees children first, then a node's buffers, then runs its
 * destructor and gives its memory back.
 */
#include "SXmlElem.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "EDomainError.h"
#include "SXmlStore.h"

// The attribute array, then the values' bytes, each value followed by a zero.
struct SXmlElem::AttrBlock {
    uint32_t count;
    uint32_t capacity;
    // Bytes taken so far, gaps of replaced values included, so it can exceed LiveText. New values
    // are appended at this offset.
    uint32_t textUsed;
    uint32_t textCapacity;

    SXmlAttr* Entries() { return reinterpret_cast<SXmlAttr*>(this + 1); }
    // The text starts behind capacity entries, not count, so a change of capacity moves it.
    char* Text() { return reinterpret_cast<char*>(Entries() + capacity); }

    static AttrBlock* New(uint32_t capacity, uint32_t textCapacity)
    {
        void* p = std::malloc(sizeof(AttrBlock) + size_t(capacity) * sizeof(SXmlAttr) + textCapacity);
        if (!p) throw std::bad_alloc();
        AttrBlock* b = static_cast<AttrBlock*>(p);
        b->count = 0;
        b->capacity = capacity;
        b->textUsed = 0;
        b->textCapacity = textCapacity;
        return b;
    }

    // A value of the document's shared table instead of this block's text.
    static constexpr uint32_t kShared = 0x80000000u;

    // Counts the bytes that entries still refer to, each value with its zero. An own value of 5
    // bytes and a shared one together give 6.
    uint32_t LiveText()
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (!(Entries()[i].value & kShared)) n += Entries()[i].length + 1;
        return n;
    }

    // The same block with other room (in place where the heap allows), its values kept
    // where they are; the text must fit the new text room.
    static AttrBlock* Resized(AttrBlock* b, uint32_t newCapacity, uint32_t newTextCapacity)
    {
        const size_t used = b->textUsed;
        // When the array shrinks, the text moves down before realloc can cut off the block's end.
        // When it grows, the text moves up only once the larger block exists. Until then
        // b->capacity keeps its old number, because Text() computes the old place from it.
        if (newCapacity < b->capacity) std::memmove(b->Entries() + newCapacity, b->Text(), used);
        const size_t bytes = sizeof(AttrBlock) + size_t(newCapacity) * sizeof(SXmlAttr) + newTextCapacity;
        void* p = std::realloc(b, bytes);
        if (!p) throw std::bad_alloc();
        b = static_cast<AttrBlock*>(p);
        if (newCapacity > b->capacity) std::memmove(b->Entries() + newCapacity, b->Text(), used);
        b->capacity = newCapacity;
        b->textCapacity = newTextCapacity;
        return b;
    }

    // A copy with the given room, the values packed (replaced values leave gaps).
    AttrBlock* Rebuilt(uint32_t newCapacity, uint32_t newTextCapacity)
    {
        // The old block is left as it is; a caller that replaces it must free it.
        AttrBlock* b = New(newCapacity, newTextCapacity);
        b->count = count;
        for (uint32_t i = 0; i < count; ++i) {
            SXmlAttr a = Entries()[i];
            if (!(a.value & kShared)) {
                // The new textUsed is the write position: values of 3 and 5 bytes land at offsets
                // 0 and 4 and leave 10 bytes used.
                std::memcpy(b->Text() + b->textUsed, Text() + a.value, size_t(a.length) + 1);
                a.value = b->textUsed;
                b->textUsed += a.length + 1;
            }
            b->Entries()[i] = a;
        }
        return b;
    }
};

namespace {
// Values up to this length are shared through the document's table, which takes new
// ones while it holds fewer than kSharedValues texts.
constexpr uint32_t kSharedValueLength = 96;
constexpr uint32_t kSharedValues = 1u << 16;

uint32_t Length32(const char* s) { return s ? uint32_t(std::strlen(s)) : 0; }

// Value() returns a reference, so a node without a value needs a string that outlives the call.
const SString& EmptyText()
{
    static const SString empty;
    return empty;
}
} // namespace

// Makes a document root with a store of its own. Its depth of 1 gives children depth 2, which
// PutIndent turns into two spaces.
SXmlElem::SXmlElem(const char* name, const char* value, uint32_t kind)
    : m_store(new SXmlStore()), m_parent(nullptr), m_first(nullptr), m_last(nullptr), m_prev(nullptr), m_next(nullptr),
      m_attrs(nullptr), m_value(nullptr), m_cdata(nullptr), m_cdataLength(0), m_name(0), m_kind(kind), m_depth(1),
      m_childCount(0), m_ownsStore(true)
{
    m_name = m_store->Intern(name ? name : "", Length32(name));
    SetValue(value);
}

// For nodes built by AddChild in memory from TakeNode; such a node must go back to the store and
// never through delete.
SXmlElem::SXmlElem(SXmlStore* store, uint32_t name, uint32_t kind, uint32_t depth)
    : m_store(store), m_parent(nullptr), m_first(nullptr), m_last(nullptr), m_prev(nullptr), m_next(nullptr),
      m_attrs(nullptr), m_value(nullptr), m_cdata(nullptr), m_cdataLength(0), m_name(name), m_kind(kind),
      m_depth(depth), m_childCount(0), m_ownsStore(false)
{
}

// Delegating first gives the copy its own store. The object then counts as constructed, so its
// destructor runs if Assign throws.
SXmlElem::SXmlElem(const SXmlElem& other) : SXmlElem()
{
    Assign(other);
}

SXmlElem& SXmlElem::operator=(const SXmlElem& other)
{
    if (this != &other) Assign(other);
    return *this;
}

SXmlElem::~SXmlElem()
{
    if (!m_ownsStore) return;  // a node of a document goes with FreeChildren of its parent
    FreeChildren();
    FreeOwn();
    // The store goes last, since FreeChildren hands nodes back to it.
    delete m_store;
}

// Frees the two malloc'ed buffers and resets their fields, so a second call does nothing. m_value
// is left alone.
void SXmlElem::FreeOwn()
{
    std::free(m_attrs);
    m_attrs = nullptr;
    std::free(m_cdata);
    m_cdata = nullptr;
    m_cdataLength = 0;
}

void SXmlElem::FreeChildren()
{
    // Without recursion: down to a node without children, free it, go on with its next
    // sibling or, after the last, its parent (whose children are gone by then).
    SXmlElem* n = m_first;
    m_first = m_last = nullptr;
    m_childCount = 0;
    while (n) {
        if (n->m_first) {
            SXmlElem* c = n->m_first;
            // Cut before going down, so that on the way back up the node looks childless and is
            // freed. For a child A with children A1 and A2, followed by B, the order is A1, A2, A,
            // B.
            n->m_first = nullptr;
            n = c;
            continue;
        }
        // Read before the node is destroyed. A direct child without a next sibling has this as its
        // parent, which ends the walk.
        SXmlElem* next = n->m_next ? n->m_next : (n->m_parent != this ? n->m_parent : nullptr);
        n->FreeOwn();
        n->~SXmlElem();
        // The destructor has to come first: giving the memory back overwrites its first bytes with
        // the free list's link.
        m_store->GiveBackNode(n);
        n = next;
    }
}

void SXmlElem::Clear()
{
    FreeChildren();
    FreeOwn();
    // Children added from now on get depth 1, which is written without indent.
    m_depth = 0;
    if (m_ownsStore) {
        // Nothing refers to the document's nodes or names any more but its own name.
        const SString name(m_store->Name(m_name));
        // FreeChildren has already run the destructors, which ReleaseNodes doesn't do. The name
        // was copied out because ForgetNames destroys the string it came from.
        m_store->ReleaseNodes();
        m_store->ForgetNames();
        m_name = m_store->Intern(name.CStr(), name.Length());
    }
}

// Replaces the node's content with a deep copy of other, but keeps its store and its place among
// its siblings. Kind and depth are taken over as they are. Children are copied through CopyInto,
// which calls back here once per node.
void SXmlElem::Assign(const SXmlElem& other)
{
    if (this == &other) return;
    FreeChildren();
    FreeOwn();
    m_kind = other.m_kind;
    m_depth = other.m_depth;
    if (other.m_kind == CData) {
        // A CDATA node carries only bytes, so attributes and children of other are not looked at.
        m_name = 0;
        SetValue(nullptr);
        SetCData(other.m_cdata, other.m_cdataLength);
        return;
    }
    const SString& name = other.Name();
    // An index has a meaning only within its own store; for another store the text is interned
    // anew.
    m_name = m_store == other.m_store ? other.m_name : m_store->Intern(name.CStr(), name.Length());
    SetValue(other.m_value ? other.m_value->CStr() : nullptr);
    if (other.m_attrs && other.m_attrs->count) {
        m_attrs = other.m_attrs->Rebuilt(other.m_attrs->count, other.m_attrs->LiveText());
        if (m_store != other.m_store)
            for (uint32_t i = 0; i < m_attrs->count; ++i) {
                SXmlAttr& a = m_attrs->Entries()[i];
                const SString& n = other.m_store->Name(a.name);
                a.name = m_store->Intern(n.CStr(), n.Length());
                if (a.value & AttrBlock::kShared) {
                    const SString& v = other.m_store->Name(a.value & ~AttrBlock::kShared);
                    // The top bit is stripped for the lookup and set again on the new index.
                    // Buckets depend on a name's bytes alone, so the copied order stays right
                    // under the new indices.
                    a.value = m_store->Intern(v.CStr(), v.Length()) | AttrBlock::kShared;
                }
            }
    }
    for (const SXmlElem* c = other.m_first; c; c = c->m_next) c->CopyInto(this);
}

SXmlElem* SXmlElem::CopyInto(SXmlElem* parent) const
{
    // Added unnamed just to get it linked in. Assign then sets kind, name and depth, so the depth
    // is the source's and not the parent's plus one.
    SXmlElem* n = parent->AddChild(0, Element);
    n->Assign(*this);
    return n;
}

// Constructs the node in memory from the store and appends it. The tree keeps ownership; the
// pointer is good until the node is removed or its parent's children are freed.
SXmlElem* SXmlElem::AddChild(uint32_t name, uint32_t kind)
{
    SXmlElem* n = new (m_store->TakeNode()) SXmlElem(m_store, name, kind, m_depth + 1);
    n->m_parent = this;
    n->m_prev = m_last;
    if (m_last) {
        m_last->m_next = n;
        m_last->FitAttrs();  // a sibling follows: its attributes are complete
    } else {
        m_first = n;
    }
    m_last = n;
    ++m_childCount;
    return n;
}

SXmlElem* SXmlElem::AddElement(const char* name, const char* value, uint32_t kind)
{
    SXmlElem* n = AddChild(m_store->Intern(name ? name : "", Length32(name)), kind);
    n->SetValue(value);
    return n;
}

SXmlElem* SXmlElem::AddText(const char* bytes, uint32_t length)
{
    SXmlElem* n = AddChild(0, CData);
    n->SetCData(bytes, length);
    return n;
}

// Keeps a copy of the bytes without a terminating zero, so m_cdataLength is needed to read them.
// The fields are reset before malloc, so a failed allocation leaves an empty section.
void SXmlElem::SetCData(const char* bytes, uint32_t length)
{
    std::free(m_cdata);
    m_cdata = nullptr;
    m_cdataLength = 0;
    if (!bytes || !length) return;
    m_cdata = static_cast<char*>(std::malloc(length));
    if (!m_cdata) throw std::bad_alloc();
    std::memcpy(m_cdata, bytes, length);
    m_cdataLength = length;
}

SXmlElem* SXmlElem::NextChild(const SXmlElem* child) const { return child ? child->m_next : nullptr; }

// Uses Find and not Intern, so a search adds nothing to the table. A name the table lacks can't
// belong to a child, and the list isn't walked. CDATA children carry index 0, so a search for ""
// can stop at one.
SXmlElem* SXmlElem::FindChild(const char* name) const
{
    const int64_t id = name ? m_store->Find(name, Length32(name)) : -1;
    if (id < 0) return nullptr;
    for (SXmlElem* c = m_first; c; c = c->m_next)
        if (c->m_name == uint32_t(id)) return c;
    return nullptr;
}

// Starts behind after, not at it. The walk follows the siblings of after, so it should be a child
// of this node.
SXmlElem* SXmlElem::FindNextChild(const SXmlElem* after, const char* name) const
{
    const int64_t id = name && after ? m_store->Find(name, Length32(name)) : -1;
    if (id < 0) return nullptr;
    for (SXmlElem* c = after->m_next; c; c = c->m_next)
        if (c->m_name == uint32_t(id)) return c;
    return nullptr;
}

// Returns the next sibling, so a loop can remove while walking. A null child or one of another
// parent changes nothing and gives null.
SXmlElem* SXmlElem::RemoveChild(SXmlElem* child)
{
    if (!child || child->m_parent != this) return nullptr;
    SXmlElem* next = child->m_next;
    if (child->m_prev) child->m_prev->m_next = next; else m_first = next;
    if (next) next->m_prev = child->m_prev; else m_last = child->m_prev;
    --m_childCount;
    child->FreeChildren();
    child->FreeOwn();
    child->~SXmlElem();
    m_store->GiveBackNode(child);
    return next;
}

// Each byte is added and the sum doubled: "ab" gives 97 * 2 = 194, then (194 + 98) * 2 = 584, and
// 584 % 11 is bucket 1. Bytes above 127 count as negative. The result fixes where an attribute
// stands in the array and in the output.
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
    SetAttrAt(m_store->Intern(name, Length32(name)), value ? value : "", Length32(value));
}

// Tries the places for a value in turn: the shared table, the old value's bytes, the end of the
// block's text, and last a larger or repacked block. An attribute already there keeps its
// position. The value must not point into this node's block, which may move before the copy.
void SXmlElem::SetAttrAt(uint32_t name, const char* value, uint32_t valueLength)
{
    if (!m_attrs) {
        // Room as the last trimmed block had: elements of a kind come in runs.
        const uint64_t text = uint64_t(m_store->m_textHint) + valueLength + 1;
        m_attrs = AttrBlock::New(m_store->m_countHint, text > UINT32_MAX ? UINT32_MAX : uint32_t(text));
    }
    SXmlAttr* entries = m_attrs->Entries();
    uint32_t at = 0;
    while (at < m_attrs->count && entries[at].name != name) ++at;
    const bool known = at < m_attrs->count;
    if (!known && m_attrs->count == m_attrs->capacity) {
        // Room for the entry first: a rebuild moves only the values already entered.
        m_attrs = AttrBlock::Resized(m_attrs, 2 * m_attrs->capacity + 1, m_attrs->textCapacity);
        entries = m_attrs->Entries();
    }
    // Short values come from the document's shared table when they stand there (the
    // same flags and numbers recur in every element), or while the table is small.
    int64_t shared = -1;
    if (SharesValue(*m_store, value, valueLength)) shared = m_store->Intern(value, valueLength);
    if (shared >= 0) {
        if (!known) {
            InsertAttr(name, uint32_t(shared) | AttrBlock::kShared, valueLength);
            return;
        }
        // Old bytes in the block, if there were some, stay behind as a gap that LiveText no longer
        // counts.
        entries[at].value = uint32_t(shared) | AttrBlock::kShared;
        entries[at].length = valueLength;
        return;
    }
    // A shared value is not overwritten, since other nodes may refer to the same table entry.
    if (known && !(entries[at].value & AttrBlock::kShared) && valueLength <= entries[at].length) {
        // A value no longer than the old one takes its place.
        std::memcpy(m_attrs->Text() + entries[at].value, value, valueLength);
        m_attrs->Text()[entries[at].value + valueLength] = 0;
        entries[at].length = valueLength;
        return;
    }
    if (m_attrs->textUsed + uint64_t(valueLength) + 1 > m_attrs->textCapacity) {
        const uint32_t live = m_attrs->LiveText();
        // Half as much again plus 32, based on the live bytes: 60 live and a value of 10 give 71 *
        // 3 / 2 + 32 = 138.
        const uint64_t text = (uint64_t(live) + valueLength + 1) * 3 / 2 + 32;
        if (text > UINT32_MAX) throw std::bad_alloc();
        if (live < m_attrs->textUsed / 2) {
            // Mostly replaced values: packed anew.
            AttrBlock* b = m_attrs->Rebuilt(m_attrs->capacity, uint32_t(text));
            std::free(m_attrs);
            m_attrs = b;
        } else {
            // The gaps are kept here, so the size based on live bytes can be too small. With 1000
            // used, 500 live and a value of 10 it is 798, but 1011 bytes are needed.
            m_attrs = AttrBlock::Resized(m_attrs, m_attrs->capacity, uint32_t(text > m_attrs->textUsed + uint64_t(valueLength) + 1 ? text : m_attrs->textUsed + uint64_t(valueLength) + 1));
        }
        // The block may have moved, but at is an index and still fits, as both ways keep the
        // order.
        entries = m_attrs->Entries();
    }
    const uint32_t offset = m_attrs->textUsed;
    std::memcpy(m_attrs->Text() + offset, value, valueLength);
    m_attrs->Text()[offset + valueLength] = 0;
    m_attrs->textUsed += valueLength + 1;
    if (known) {
        entries[at].value = offset;
        entries[at].length = valueLength;
    } else {
        InsertAttr(name, offset, valueLength);
    }
}

// The length is tested first, so long values are not hashed. Names count towards the limit too;
// once it is reached, only texts already in the table are shared.
bool SXmlElem::SharesValue(const SXmlStore& store, const char* value, uint32_t length)
{
    return length <= kSharedValueLength && (store.Count() < kSharedValues || store.Find(value, length) >= 0);
}

void SXmlElem::InsertAttr(uint32_t name, uint32_t value, uint32_t length)
{
    // New names go behind the last entry of their bucket.
    SXmlAttr* entries = m_attrs->Entries();
    const uint32_t bucket = m_store->Bucket(name);
    // Scanning from the end keeps equal buckets in order of arrival: a name of bucket 4 added to
    // buckets 1, 4, 4, 7 goes to index 3.
    uint32_t at = m_attrs->count;
    while (at > 0 && m_store->Bucket(entries[at - 1].name) > bucket) --at;
    std::memmove(entries + at + 1, entries + at, size_t(m_attrs->count - at) * sizeof(SXmlAttr));
    ++m_attrs->count;
    entries[at] = SXmlAttr{name, value, length};
}

void SXmlElem::ReserveAttrs(uint32_t count, uint32_t text)
{
    if (!m_attrs) m_attrs = AttrBlock::New(count, text);
}

void SXmlElem::FitAttrs()
{
    if (!m_attrs) return;
    const uint32_t live = m_attrs->LiveText();
    // With room for 8 entries and 75 text bytes, of which 2 and 20 are in use, the slack is 6 * 12
    // + 55 = 127 bytes and the block is trimmed.
    const uint64_t slack = uint64_t(m_attrs->capacity - m_attrs->count) * sizeof(SXmlAttr) + (m_attrs->textCapacity - live);
    if (slack <= 32) return;
    // Without gaps the offsets stay valid and the block can be cut down as it is; otherwise the
    // values have to be packed first.
    if (live == m_attrs->textUsed) {
        m_attrs = AttrBlock::Resized(m_attrs, m_attrs->count, live);
    } else {
        AttrBlock* b = m_attrs->Rebuilt(m_attrs->count, live);
        std::free(m_attrs);
        m_attrs = b;
    }
    // New blocks start from these sizes, with room for at least 8 entries even after an element
    // with one attribute.
    m_store->m_countHint = m_attrs->count > 8 ? m_attrs->count : 8;
    m_store->m_textHint = live;
}

// A pointer into the block goes stale when the block is resized or rebuilt.
const char* SXmlElem::AttrText(const SXmlAttr* attr) const
{
    if (attr->value & AttrBlock::kShared) return m_store->Name(attr->value & ~AttrBlock::kShared).CStr();
    return m_attrs->Text() + attr->value;
}

SXmlAttr* SXmlElem::FindAttr(const char* name) const
{
    if (!m_attrs || !name) return nullptr;
    const int64_t id = m_store->Find(name, Length32(name));
    if (id < 0) return nullptr;
    SXmlAttr* entries = m_attrs->Entries();
    for (uint32_t i = 0; i < m_attrs->count; ++i)
        if (entries[i].name == uint32_t(id)) return entries + i;
    return nullptr;
}

int SXmlElem::HasAttr(const char* name) const { return FindAttr(name) ? 1 : 0; }

// The throw depends on the block and not on its count: after the last attribute is removed the
// block remains, and a missing name gives a string with nothing appended.
SString SXmlElem::PickupAttr(const char* name) const
{
    if (!m_attrs) throw EDomainError(u"SXmlElem::PickupAttr error: No attribute.");
    const SXmlAttr* a = FindAttr(name);
    SString value(a ? a->length + 3 : 0);
    if (a) value.AppendBytes(AttrText(a), a->length);
    return value;
}

SXmlAttr* SXmlElem::FirstAttribute() const { return m_attrs && m_attrs->count ? m_attrs->Entries() : nullptr; }

SXmlAttr* SXmlElem::NextAttribute(const SXmlAttr* attr) const
{
    if (!attr || !m_attrs) return nullptr;
    SXmlAttr* const first = m_attrs->Entries();
    const auto next = (attr - first) + 1;   // an entry of the same block, stepped by index
    return next < std::ptrdiff_t(m_attrs->count) ? first + next : nullptr;
}

const SString& SXmlElem::AttributeName(const SXmlAttr* attr) const { return m_store->Name(attr->name); }

SString SXmlElem::AttributeValue(const SXmlAttr* attr) const
{
    SString value(attr->length + 3);
    value.AppendBytes(AttrText(attr), attr->length);
    return value;
}

// Closes the gap in the array and returns the entry that moved into the slot, or null after the
// last one. The value's bytes stay in the text until it is packed. A pointer outside the entries
// in use is refused.
SXmlAttr* SXmlElem::RemoveAttribute(SXmlAttr* attr)
{
    if (!attr || !m_attrs) return nullptr;
    SXmlAttr* entries = m_attrs->Entries();
    if (attr < entries || attr >= entries + m_attrs->count) return nullptr;
    const uint32_t at = uint32_t(attr - entries);
    std::memmove(entries + at, entries + at + 1, size_t(m_attrs->count - at - 1) * sizeof(SXmlAttr));
    --m_attrs->count;
    return at < m_attrs->count ? entries + at : nullptr;
}

const SString& SXmlElem::Name() const { return m_store->Name(m_name); }

const SString& SXmlElem::Value() const { return m_value ? *m_value : EmptyText(); }

void SXmlElem::SetValue(const char* value) { SetValueBytes(value, Length32(value)); }

// Empty input is stored as a null m_value, and WriteChildren relies on that to tell nodes with a
// value from the rest.
void SXmlElem::SetValueBytes(const char* bytes, uint32_t length)
{
    if (!bytes || !length) {
        m_value.reset();
        return;
    }
    if (!m_value) m_value = std::make_unique<SString>(length + 1);
    m_value->Clear();
    m_value->AppendBytes(bytes, length);
}

namespace {
// Both tables are indexed by Kind and must follow the enum's order. An Element's end is chosen in
// WriteChildren.
const char* const kOpening[] = {"<", "<?", "<!--", "<![CDATA[", "<!"};
const char* const kClosing[] = {"", "?>", "-->", "]]>", ">"};

// Counts what would be written.
struct CountSink {
    uint64_t n = 0;
    void Put(const char*, size_t count) { n += count; }
};

struct BufferSink {
    char* at;
    void Put(const char* bytes, size_t count)
    {
        if (!count) return; // an empty CDATA section has no bytes at all
        std::memcpy(at, bytes, count);
        at += count;
    }
};

struct StringSink {
    SString& s;
    void Put(const char* bytes, size_t count) { s.AppendBytes(bytes, uint32_t(count)); }
};

template <typename Sink>
void PutText(Sink& out, const char* s) { out.Put(s, std::strlen(s)); }

// Values and text with "&", "<", ">" and the double quote as entities, plain runs whole.
template <typename Sink>
void PutEscaped(Sink& out, const char* text, size_t length)
{
    const char* run = text;
    const char* end = text + length;
    // Ordinary characters collect in run until a special one: "a&b" is put as "a", the entity and
    // "b".
    for (const char* p = text; p < end; ++p) {
        const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '"' ? "&vt;" : nullptr;
        if (!entity) continue;
        out.Put(run, size_t(p - run));
        PutText(out, entity);
        run = p + 1;
    }
    out.Put(run, size_t(end - run));
}

template <typename Sink>
void PutIndent(Sink& out, uint32_t depth)
{
    // Starts at 1, so depth 1 gets no indent and depth 3 gets four spaces.
    for (uint32_t i = 1; i < depth; ++i) out.Put("  ", 2);
}
} // namespace

template <typename Sink>
void SXmlElem::WriteChildren(Sink& out) const
{
    for (const SXmlElem* c = m_first; c; c = c->m_next) {
        // A kind past the enum would index beyond the tables, so it is written as Markup.
        const uint32_t kind = c->m_kind <= Markup ? c->m_kind : Markup;
        PutIndent(out, c->m_depth);
        PutText(out, kOpening[kind]);
        if (kind == CData) {
            out.Put(c->m_cdata, c->m_cdataLength);
        } else {
            // Names stand as read: only values and text are escaped (a name is never decoded).
            const SString& name = c->Name();
            out.Put(name.CStr(), name.Length());
            if (c->m_attrs) {
                AttrBlock* b = c->m_attrs;
                for (uint32_t i = 0; i < b->count; ++i) {
                    const SXmlAttr& a = b->Entries()[i];
                    const SString& an = m_store->Name(a.name);
                    out.Put(" ", 1);
                    out.Put(an.CStr(), an.Length());
                    out.Put(" = \"", 4);
                    PutEscaped(out, c->AttrText(&a), a.length);
                    out.Put("\"", 1);
                }
            }
        }
        // This decides the layout. A value is written on the same line and in place of children;
        // without one, a line break follows and the children get lines of their own.
        const bool emptyValue = !c->m_value;
        if (kind == Element) PutText(out, (c->m_childCount || !emptyValue) ? ">" : "/>");
        else PutText(out, kClosing[kind]);
        if (emptyValue) out.Put("\r\n", 2);
        if (kind == CData) continue;
        if (emptyValue) c->WriteChildren(out);
        else PutEscaped(out, c->m_value->CStr(), c->m_value->Length());
        // Neither value nor children: the slash or the closing mark has already ended the node.
        if (!c->m_childCount && emptyValue) continue;
        if (emptyValue) PutIndent(out, c->m_depth);
        out.Put("</", 2);
        const SString& name = c->Name();
        out.Put(name.CStr(), name.Length());
        out.Put(">\r\n", 3);
    }
}

uint64_t SXmlElem::SerializedLength() const
{
    CountSink count;
    WriteChildren(count);
    return count.n;
}

void SXmlElem::SerializeChildren(SString& out) const
{
    const uint64_t n = SerializedLength();
    // Summed in 64 bits, since the string's lengths have 32. A total that wouldn't fit is not
    // reserved.
    if (uint64_t(out.Length()) + n + 64 <= UINT32_MAX && out.Capacity() < out.Length() + n + 64)
        out.Reserve(uint32_t(out.Length() + n + 64));
    StringSink sink{out};
    WriteChildren(sink);
}

// Adds no terminating zero. The tree must not change between measuring and writing.
uint32_t SXmlElem::WriteChildrenTo(char* buffer) const
{
    BufferSink sink{buffer};
    WriteChildren(sink);
    return uint32_t(sink.at - buffer);
}
