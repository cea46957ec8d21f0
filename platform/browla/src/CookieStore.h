#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace browla {

// The browsers' cookie jar. Cookies belong to a host (or, with a leading '.', a domain and its sub-hosts) and a
// path. Cookies with a lifetime outlive the program: their names and times in a file, their values in the
// keychain, never in the clear; the others end with the program. Safe from any thread.
class CookieStore
{
public:
    struct Cookie
    {
        std::string name;
        std::string value;
        std::string domain; // empty: the URL's host
        std::string path; // empty: "/"
        long long expires = 0; // seconds since the epoch; 0: ends with the program
        long long creation = 0;
        bool secure = false;
        bool httponly = false;
    };

    // file holds the lasting cookies' names and times; clock answers seconds since the epoch.
    explicit CookieStore(std::string file, std::function<long long()> clock = nullptr);

    // The program's jar, its file in the browser cache folder.
    static CookieStore& shared();

    // Sets (or replaces) a cookie for url; a lifetime in the past removes it. False when url has no host.
    bool set(const std::string& url, Cookie cookie);
    // Sets name = value for the URL's host and path "/"; days > 0 gives it that lifetime.
    bool set(const std::string& url, const std::string& name, const std::string& value, int days);
    // The cookies that a request to url would carry (expired ones left out), longest path first.
    std::vector<Cookie> forUrl(const std::string& url);
    // The value of the named cookie for url; false when there is none.
    bool value(const std::string& url, const std::string& name, std::string& out);
    // Removes every cookie that url carries.
    void clear(const std::string& url);

    // The school's sign-in as the cookies of url carry it (the authorization without its quotes).
    struct SignIn
    {
        std::string studentId;
        std::string authorization;
        std::string parentId;
        std::string token;
    };
    SignIn signInFor(const std::string& url);

private:
    void loadLocked();
    void saveLocked();
    void dropExpiredLocked(long long now);
    long long now() const;

    std::string m_file;
    std::function<long long()> m_clock;
    std::mutex m_mutex;
    bool m_loaded = false;
    std::vector<Cookie> m_cookies;
};

} // namespace browla
