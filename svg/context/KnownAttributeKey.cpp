#include "KnownAttributeKey.h"

#include "CSVGContext.h"

int KnownAttributeKey::id() const
{
    const int known = m_id.load(std::memory_order_acquire);
    if (known >= 0)
        return known;
    CSVGContext &ctx = CSVGContext::instance();
    // Read before the lookup: a name entered meanwhile makes the next call look again.
    const int size = ctx.attributeCountNow();
    if (size == m_missingAtSize.load(std::memory_order_acquire))
        return -1;
    const int id = ctx.knownAttributeId(m_name);
    if (id >= 0)
        m_id.store(id, std::memory_order_release);
    else
        m_missingAtSize.store(size, std::memory_order_release);
    return id;
}
