/*
 * Keeps event properties in a flat vector scanned from the front, so setting or finding a key
 * takes time linear in the number of items.
 */
#include "Properties.h"

namespace sensors_analytics {

void Properties::SetString(const std::string& key, const std::string& value)
{
    for (auto& item : m_items) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    m_items.emplace_back(key, value);
}

bool Properties::Has(const std::string& key) const
{
    for (const auto& item : m_items) {
        if (item.first == key)
            return true;
    }
    return false;
}

} // namespace sensors_analytics
