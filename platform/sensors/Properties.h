#pragma once
#include <string>
#include <utility>
#include <vector>

namespace sensors_analytics {

// Event properties in insertion order; setting a key again replaces its value in place.
class Properties
{
public:
    void SetString(const std::string& key, const std::string& value);
    bool Has(const std::string& key) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return m_items; }

private:
    std::vector<std::pair<std::string, std::string>> m_items;
};

} // namespace sensors_analytics
