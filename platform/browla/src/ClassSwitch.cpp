#include "browla/BrowlaApi.h"

#include "TextBuffer.h"
#include "browla/IInterfaceCallback.h"

#include <cstdio>

// Class hand-overs are logged only until the main browser view takes them. The token and the authorization
// are credentials and never reach a log.

void Browla_SwitchClassToFlash(const char* text)
{
    std::fprintf(stderr, "browla: Browla_SwitchClassToFlash class=%s\n", browla::textOf(text).c_str());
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
