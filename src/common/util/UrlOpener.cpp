/*
 * Checks that a text looks like a web address and hands it to an opener. That is the function
 * installed through setUrlOpener or, when none is set, a separate program started for the url. The
 * check comes before either, so both receive only http or https texts.
 */
#include "UrlOpener.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace util {
namespace {

std::mutex g_mutex;
std::function<bool(const std::string&)> g_opener;

// Only text is lowered, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool spawnOpener(const std::string& url)
{
    const char* program = std::getenv("LUMO_URL_OPENER");
    if (!program || !*program)
        program = "xdg-open";
    char* argv[] = { const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr };
    pid_t pid = 0;
    // The url is passed as one argument without a shell, so characters such as & arrive unchanged.
    // Success means the program started, not that a page opened.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener when it ends; it may stay a while when it starts the browser itself.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

bool isExternalUrl(const std::string& url)
{
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false;
    // Unsigned bytes matter: as signed values, UTF-8 bytes above 0x7f would be negative and fail
    // the first test.
    for (unsigned char c : url) {
        // Controls, blanks and the characters a URL never holds unescaped.
        if (c <= 0x20 || c == 0x7f || std::strchr("\"<>\\^`{|}", c))
            return false;
    }
    return true;
}

bool openExternalUrl(const std::string& url)
{
    if (!isExternalUrl(url))
        return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock but called after its release, so an opener may call setUrlOpener
        // without a deadlock.
        opener = g_opener;
    }
    return opener ? opener(url) : spawnOpener(url);
}

void setUrlOpener(std::function<bool(const std::string&)> opener)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opener = std::move(opener);
}

} // namespace util
