#pragma once
#include <string>
#include <vector>

// The school's demo children, shared by every demo service: fixed ids and names, and a sign-in (authorization
// and user token) made afresh each time the school starts. Services accept only these sign-ins.
class DemoChildren
{
public:
    struct Child
    {
        std::string studentId;
        std::string userName;
        std::string parentId;
        std::string authorization; // without quotes
        std::string userToken;
    };

    // Fresh sign-ins from the system's random source.
    DemoChildren();

    // The one list of the school (made on first use).
    static const DemoChildren& shared();

    const std::vector<Child>& all() const { return m_children; }
    // The child the start page signs in.
    const Child& first() const { return m_children.front(); }
    // The child whose authorization this is (one pair of surrounding double quotes and a "Bearer " prefix are
    // allowed); null for any other text.
    const Child* byAuthorization(const std::string& authorization) const;
    const Child* byStudentId(const std::string& studentId) const;

private:
    std::vector<Child> m_children;
};
