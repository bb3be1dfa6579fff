#pragma once

#include <QString>

#include <atomic>

// The vocabulary id of a name asked for very often (for each shape painted), without
// the vocabulary's lock: an id once given never changes, and a name the vocabulary
// lacks is looked up again only after the vocabulary grew. Enters nothing.
class KnownAttributeKey
{
public:
    explicit KnownAttributeKey(const QString &name) : m_name(name) {}
    KnownAttributeKey(const KnownAttributeKey &) = delete;
    KnownAttributeKey &operator=(const KnownAttributeKey &) = delete;

    // The name's id, or -1 while the vocabulary lacks it.
    int id() const;
    const QString &name() const { return m_name; }

private:
    const QString m_name;
    mutable std::atomic<int> m_id{-1};
    // The vocabulary's size when the name was last found missing.
    mutable std::atomic<int> m_missingAtSize{-1};
};
