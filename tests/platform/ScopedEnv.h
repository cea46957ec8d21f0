/*
 * Changes variables of this process and undoes that when the object goes: save() notes a value
 * before the first change and the destructor replays the notes.
 */
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Sets or unsets environment variables for one test; the previous values come back on destruction.
class ScopedEnv
{
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (const auto& [name, old] : m_saved) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void set(const std::string& name, const std::string& value)
    {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name)
    {
        save(name);
        unsetenv(name.c_str());
    }

private:
    void save(const std::string& name)
    {
        // A second change must not record this object's own value as the old one.
        if (m_saved.count(name))
            return;
        const char* old = std::getenv(name.c_str());
        // nullopt marks a variable that was not set, which is different from one set to empty.
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};
