// Xlib and EGL below: Qt's keywords are off in this file.
#define QT_NO_KEYWORDS
#include "cefhost/WebRendering.h"

#include <QByteArray>

#include <future>
#include <mutex>

#include <X11/Xlib.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace cefhost {

namespace {

// The first rule that fits decides: the environment variable beats the switch, and the switch
// beats the OpenGL test, so the display is opened just when neither has settled it. The first
// member of the result is true for software.
WebRendering::Choice probe(bool gpuAllowed)
{
    // " GPU " counts as gpu; an unknown word is ignored and the next rules decide.
    const QByteArray forced = qgetenv("LUMO_WEB_RENDERING").trimmed().toLower();
    if (forced == "gpu")
        return { false, QStringLiteral("gpu (LUMO_WEB_RENDERING)") };
    if (forced == "software")
        return { true, QStringLiteral("software (LUMO_WEB_RENDERING)") };
    if (!gpuAllowed)
        return { true, QStringLiteral("software (the GPU switch is off)") };
    const QString renderer = WebRendering::openGlRenderer();
    if (renderer.isEmpty())
        return { true, QStringLiteral("software (no OpenGL on this display)") };
    if (WebRendering::isSoftwareRenderer(renderer))
        return { true, QStringLiteral("software (OpenGL renderer \"%1\" draws in software)").arg(renderer) };
    return { false, QStringLiteral("gpu (OpenGL renderer \"%1\")").arg(renderer) };
}

struct Probe
{
    // Guards the one store into choice; later callers of call_once wait for it and so find a valid
    // future to read.
    std::once_flag begun;
    std::shared_future<WebRendering::Choice> choice;
};

Probe& probeState()
{
    static Probe state;
    return state;
}

} // namespace

// The first call starts the probe on a thread of its own and fixes the answer: a different
// gpuAllowed in a later begin or choose changes nothing.
void WebRendering::begin(bool gpuAllowed)
{
    Probe& state = probeState();
    std::call_once(state.begun,
        [&state, gpuAllowed] { state.choice = std::async(std::launch::async, probe, gpuAllowed).share(); });
}

// Blocks until the probe is done; it calls begin itself, so an earlier begin merely saves waiting
// time.
WebRendering::Choice WebRendering::choose(bool gpuAllowed)
{
    begin(gpuAllowed);
    return probeState().choice.get();
}

// Makes a 1x1 off-screen OpenGL ES 2 context, because glGetString needs a current context to
// answer; a step that fails gives an empty string.
QString WebRendering::openGlRenderer()
{
    // A connection of its own: the probe runs beside the GUI thread's use of GTK's.
    Display* x11 = XOpenDisplay(nullptr);
    if (!x11)
        return QString();
    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x11));
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) {
        XCloseDisplay(x11);
        return QString();
    }
    QString renderer;
    const EGLint configWanted[]
        = { EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglBindAPI(EGL_OPENGL_ES_API) && eglChooseConfig(egl, configWanted, &config, 1, &count) && count == 1) {
        const EGLint contextWanted[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
        const EGLint size[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
        EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, contextWanted);
        EGLSurface surface = eglCreatePbufferSurface(egl, config, size);
        if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE && eglMakeCurrent(egl, surface, surface, context)) {
            if (const GLubyte* name = glGetString(GL_RENDERER))
                renderer = QString::fromUtf8(reinterpret_cast<const char*>(name)).trimmed();
            // Unbound first, since EGL puts off destroying a context or surface that is still
            // current.
            eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(egl, surface);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(egl, context);
    }
    // EGL lets go of the display before the X connection it was opened on is closed.
    eglTerminate(egl);
    eglReleaseThread();
    XCloseDisplay(x11);
    return renderer;
}

// Compares in lowercase, so new entries must be lowercase too: "Mesa LLVMpipe" matches the first.
bool WebRendering::isSoftwareRenderer(const QString& renderer)
{
    const QString r = renderer.toLower();
    for (const char* software :
        { "llvmpipe", "softpipe", "swrast", "software rasterizer", "mesa x11", "basic render" }) {
        if (r.contains(QLatin1String(software)))
            return true;
    }
    return false;
}

} // namespace cefhost
