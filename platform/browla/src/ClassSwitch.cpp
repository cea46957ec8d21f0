#include "browla/BrowlaApi.h"

#include "CookieStore.h"
#include "TextBuffer.h"
#include "browla/IInterfaceCallback.h"

#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>

// The token and the authorization are credentials and never reach a log.

namespace {

// The school's web classroom of a class: the page LUMO_WEB_CLASS_URL names, the class given as its query member
// "classId"; empty when no web classroom is configured.
std::string webClassUrl(const std::string& classId)
{
    const char* base = std::getenv("LUMO_WEB_CLASS_URL");
    QUrl url(QString::fromUtf8(base ? base : ""));
    if (!base || !*base || !url.isValid() || url.host().isEmpty())
        return std::string();
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("classId"));
    query.addQueryItem(
        QStringLiteral("classId"), QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(classId))));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

void Browla_SwitchClassToFlash(const char* text)
{
    const std::string id = browla::textOf(text);
    const std::string url = id.empty() ? std::string() : webClassUrl(id);
    std::fprintf(stderr, "browla: Browla_SwitchClassToFlash class=%s web classroom=%s\n", id.c_str(),
        url.empty() ? "none" : url.c_str());
    browla::IInterfaceCallback* callback = browla::GetCallback();
    if (!callback)
        return;
    if (url.empty()) {
        // No web classroom to hand the class to: the start page comes back rather than an empty window.
        callback->OpenNewTab("");
        return;
    }
    // The class goes on in the school's web classroom, with the sign-in the browsers hold for it.
    const browla::CookieStore::SignIn in = browla::CookieStore::shared().signInFor(url);
    callback->EnterWebClass(url.c_str(), "web", id.c_str(), in.studentId.c_str(), in.authorization.c_str(),
        in.parentId.c_str(), in.token.c_str());
}

int Browla_SwitchClassToNewLine(const char* classId, const char* studentId, const char* parentId, const char* token,
    const char* authorization, int line)
{
    const std::string id = browla::textOf(classId);
    const std::string auth = browla::textOf(authorization);
    std::fprintf(stderr, "browla: Browla_SwitchClassToNewLine class=%s student=%s line=%d\n", id.c_str(),
        browla::textOf(studentId).c_str(), line);
    browla::IInterfaceCallback* callback = browla::GetCallback();
    if (id.empty() || auth.empty() || !callback)
        return 0;
    // The class opens natively, as a page's own class entry does.
    callback->EnterNAClass("1v1", id.c_str(), browla::textOf(studentId).c_str(), auth.c_str(),
        browla::textOf(parentId).c_str(), browla::textOf(token).c_str());
    return 1;
}
