/*
 * Keeps the values in one map; flush() copies that map whole, so later writes show in values() but
 * not in flushed().
 */
#include "engine/Store.h"

namespace engine {

int MemoryStore::get(const std::string& key) const
{
    // find() adds no entry, so reading an unknown key leaves exists() false.
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void MemoryStore::set(const std::string& key, int value)
{
    values_[key] = value;
}

bool MemoryStore::exists(const std::string& key) const
{
    return values_.count(key) != 0;
}

bool MemoryStore::flush()
{
    flushed_ = values_;
    ++flushCount_;
    return true;
}

} // namespace engine
