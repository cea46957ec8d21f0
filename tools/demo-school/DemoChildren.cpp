/*
 * Creates the school's child list with random sign-in texts and finds a child by authorization or
 * student id. The list is filled in the constructor and not changed afterwards, so the returned
 * pointers stay valid as long as the DemoChildren object lives.
 */
#include "DemoChildren.h"

#include <random>

namespace {

std::string freshSecret()
{
    std::random_device source;
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    // Each character takes the low 4 bits of one random number, so 32 characters carry 128 bits.
    for (int i = 0; i < 32; ++i)
        text += kHex[source() & 15];
    return text;
}

// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

DemoChildren::DemoChildren()
{
    m_children.push_back({ "700001", "小明", "800001", freshSecret(), freshSecret() });
}

const DemoChildren& DemoChildren::shared()
{
    static const DemoChildren children;
    return children;
}

const DemoChildren::Child* DemoChildren::byAuthorization(const std::string& authorization) const
{
    std::string text = authorization;
    // The size check keeps a lone quote from counting as both ends. Quotes go first and the prefix
    // second, so \"Bearer abc\" inside quotes gives abc, while quotes placed after Bearer stay and
    // don't match.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    static const std::string kBearer = "Bearer ";
    if (text.compare(0, kBearer.size(), kBearer) == 0)
        text.erase(0, kBearer.size());
    if (text.empty())
        return nullptr;
    for (const Child& child : m_children) {
        if (sameText(child.authorization, text))
            return &child;
    }
    return nullptr;
}

const DemoChildren::Child* DemoChildren::byStudentId(const std::string& studentId) const
{
    for (const Child& child : m_children) {
        if (child.studentId == studentId)
            return &child;
    }
    return nullptr;
}
