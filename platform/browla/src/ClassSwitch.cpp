#include "browla/BrowlaApi.h"

#include "TextBuffer.h"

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
    (void)token;
    (void)authorization;
    std::fprintf(stderr, "browla: Browla_SwitchClassToNewLine class=%s student=%s parent=%s line=%d\n",
        browla::textOf(classId).c_str(), browla::textOf(studentId).c_str(), browla::textOf(parentId).c_str(), line);
    return 0;
}
