// GTK and EGL below: Qt's keywords are off in this file.
#define QT_NO_KEYWORDS
#include "cefhost/WebRendering.h"

#include <QByteArray>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace cefhost {

namespace {

WebRendering::Choice probe(bool gpuAllowed)
{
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

} // namespace

WebRendering::Choice WebRendering::choose(bool gpuAllowed)
{
    static const Choice choice = probe(gpuAllowed);
    return choice;
}

QString WebRendering::openGlRenderer()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return QString();
    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(gdk_x11_display_get_xdisplay(display)));
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr))
        return QString();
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
            eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(egl, surface);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(egl, context);
    }
    // The display stays initialised: WebKit's own use of it in this process goes on.
    eglReleaseThread();
    return renderer;
}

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
