#pragma once

#include <QString>

namespace cefhost {

// How the web views draw. WebKit composites pages through OpenGL; where the machine has only a software OpenGL
// renderer (llvmpipe, softpipe and the like) or none, that costs a core or two for a page with moving pictures and
// gains nothing, so the views then draw in software. A real GPU keeps WebKit's own choice.
class WebRendering
{
public:
    struct Choice
    {
        bool software = false;
        QString reason; // for the log line
    };

    // Starts making the choice for this process on a thread of its own (loading the OpenGL driver to probe the
    // display takes a while): the first call counts. gpuAllowed is the user's GPU switch: off draws in software.
    // LUMO_WEB_RENDERING=gpu or =software overrides the probe.
    static void begin(bool gpuAllowed);
    // The choice, made once (begin(gpuAllowed) first when nothing began it); waits for the probe.
    static Choice choose(bool gpuAllowed);
    // The OpenGL renderer an EGL context on a connection of its own to the X11 display DISPLAY names reports;
    // empty when none can be made.
    static QString openGlRenderer();
    static bool isSoftwareRenderer(const QString& renderer);
};

} // namespace cefhost
