// The libcurl functions the project calls, resolved from the library the first time any of them is called. The
// first call loads the library and runs its global initialisation once, before any other call proceeds; calls on
// other threads wait for it. Without the library every call fails as libcurl documents it (CURLE_FAILED_INIT, null
// handles) after one line on standard error.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <cstdarg>
#include <cstdio>

namespace {

struct Curl
{
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_easy_escape) easyEscape;
    decltype(&curl_free) free;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) urlCleanup;
    decltype(&curl_url_set) urlSet;
    decltype(&curl_url_get) urlGet;
};

CURLcode g_initResult = CURLE_FAILED_INIT;

template <typename F> bool resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function)
        std::fprintf(stderr, "curl: %s has no %s; transfers fail\n", LUMO_CURL_SONAME, name);
    return function != nullptr;
}

const Curl* load()
{
    void* library = dlopen(LUMO_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "curl: cannot load %s (%s); transfers fail\n", LUMO_CURL_SONAME, dlerror());
        return nullptr;
    }
    static Curl curl;
    const bool complete = resolve(library, "curl_global_init", curl.globalInit)
        && resolve(library, "curl_easy_init", curl.easyInit) && resolve(library, "curl_easy_setopt", curl.easySetopt)
        && resolve(library, "curl_easy_perform", curl.easyPerform)
        && resolve(library, "curl_easy_getinfo", curl.easyGetinfo)
        && resolve(library, "curl_easy_cleanup", curl.easyCleanup)
        && resolve(library, "curl_easy_strerror", curl.easyStrerror)
        && resolve(library, "curl_easy_escape", curl.easyEscape) && resolve(library, "curl_free", curl.free)
        && resolve(library, "curl_slist_append", curl.slistAppend)
        && resolve(library, "curl_slist_free_all", curl.slistFreeAll) && resolve(library, "curl_url", curl.url)
        && resolve(library, "curl_url_cleanup", curl.urlCleanup) && resolve(library, "curl_url_set", curl.urlSet)
        && resolve(library, "curl_url_get", curl.urlGet);
    if (!complete)
        return nullptr;
    g_initResult = curl.globalInit(CURL_GLOBAL_DEFAULT);
    if (g_initResult != CURLE_OK) {
        std::fprintf(stderr, "curl: initialisation failed (%s); transfers fail\n", curl.easyStrerror(g_initResult));
        return nullptr;
    }
    return &curl;
}

// The library once loaded and initialised, or null when it cannot be.
const Curl* curl()
{
    static const Curl* const loaded = load();
    return loaded;
}

using AnyFunction = void (*)();

// Every connection's socket is close-on-exec, so a child process never holds it.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address)
{
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// An option's value read with the type its number's range gives it.
CURLcode forwardOption(decltype(&curl_easy_setopt) setopt, CURL* handle, CURLoption option, va_list args)
{
    const int number = static_cast<int>(option);
    if (number < CURLOPTTYPE_OBJECTPOINT)
        return setopt(handle, option, va_arg(args, long));
    if (number < CURLOPTTYPE_FUNCTIONPOINT)
        return setopt(handle, option, va_arg(args, void*));
    if (number < CURLOPTTYPE_OFF_T)
        return setopt(handle, option, va_arg(args, AnyFunction));
    if (number < CURLOPTTYPE_BLOB)
        return setopt(handle, option, va_arg(args, curl_off_t));
    if (number < CURLOPTTYPE_BLOB + 10000)
        return setopt(handle, option, va_arg(args, curl_blob*));
    return CURLE_UNKNOWN_OPTION;
}

} // namespace

extern "C" {

// The library's own initialisation ran on the first call with the default flags (the only ones the project
// passes); this answers its result.
CURLcode curl_global_init(long)
{
    curl();
    return g_initResult;
}

CURL* curl_easy_init()
{
    const Curl* c = curl();
    CURL* handle = c ? c->easyInit() : nullptr;
    if (handle)
        c->easySetopt(handle, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
    return handle;
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const Curl* c = curl();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    const CURLcode result = forwardOption(c->easySetopt, handle, option, args);
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* handle)
{
    const Curl* c = curl();
    return c ? c->easyPerform(handle) : CURLE_FAILED_INIT;
}

// Every information's argument is a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const Curl* c = curl();
    if (!c)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* answer = va_arg(args, void*);
    va_end(args);
    return c->easyGetinfo(handle, info, answer);
}

void curl_easy_cleanup(CURL* handle)
{
    if (const Curl* c = curl())
        c->easyCleanup(handle);
}

const char* curl_easy_strerror(CURLcode code)
{
    const Curl* c = curl();
    return c ? c->easyStrerror(code) : "libcurl is not available";
}

char* curl_easy_escape(CURL* handle, const char* text, int length)
{
    const Curl* c = curl();
    return c ? c->easyEscape(handle, text, length) : nullptr;
}

void curl_free(void* memory)
{
    if (const Curl* c = curl())
        c->free(memory);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const Curl* c = curl();
    return c ? c->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const Curl* c = curl())
        c->slistFreeAll(list);
}

CURLU* curl_url()
{
    const Curl* c = curl();
    return c ? c->url() : nullptr;
}

void curl_url_cleanup(CURLU* url)
{
    if (const Curl* c = curl())
        c->urlCleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags)
{
    const Curl* c = curl();
    return c ? c->urlSet(url, part, content, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned int flags)
{
    const Curl* c = curl();
    return c ? c->urlGet(url, part, content, flags) : CURLUE_BAD_HANDLE;
}

} // extern "C"
