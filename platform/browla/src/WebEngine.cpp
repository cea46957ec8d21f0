#include "WebEngine.h"

#include "BrowserHost.h"
#include "BundlePaths.h"

#include "browla/BrowlaState.h"
#include "browla/IInterfaceCallback.h"

#include <cefhost/WebRendering.h>
#include <cefhost/WebViewContext.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdlib>

namespace browla {
namespace {
std::string g_choice;
std::string g_extensionDirectory;
// Kept for the program's life: the one context of all views (its processes end with the program).
std::shared_ptr<cefhost::WebViewContext>* g_context = nullptr;

QString choice()
{
    const char* env = std::getenv("LUMO_BROWSER_ENGINE");
    return QString::fromUtf8(env && *env ? env : g_choice.c_str()).toLower();
}

// The views' drawing, chosen once with the GPU switch as the program started; one log line tells it.
cefhost::WebRendering::Choice rendering()
{
    static bool told = false;
    const cefhost::WebRendering::Choice choice = cefhost::WebRendering::choose(GPUenabled());
    IInterfaceCallback* callback = told ? nullptr : GetCallback();
    if (callback) {
        told = true;
        callback->WriteLog(("web rendering: " + choice.reason).toUtf8().constData());
    }
    return choice;
}
} // namespace

void WebEngine::setChoice(const std::string& engine)
{
    g_choice = engine;
}

void WebEngine::setExtensionDirectory(const std::string& path)
{
    g_extensionDirectory = path;
}

bool WebEngine::embeds()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::shared_ptr<cefhost::WebViewContext> WebEngine::contextFor(const QString& program, const QString& url)
{
    const QString wanted = choice();
    if (wanted == QLatin1String("script") || (wanted != QLatin1String("webkit") && !embeds()))
        return nullptr;
    const QString extensions = g_extensionDirectory.empty() ? QFileInfo(program).absolutePath()
                                                            : QString::fromStdString(g_extensionDirectory);
    if (QDir(extensions).entryList({ QStringLiteral("*.so") }, QDir::Files).isEmpty())
        return nullptr;
    if (!cefhost::WebViewContext::initialize())
        return nullptr;
    // Below the browser cache folder, so that start-up's cache clearing takes the pages' data too.
    const QString data = QString::fromStdString(ensureCacheFolder()) + QStringLiteral("/WebKit");
    if (!g_context)
        g_context = new std::shared_ptr<cefhost::WebViewContext>();
    std::shared_ptr<cefhost::WebViewContext>& context = *g_context;
    const bool same
        = context && context->options().extensionDirectory == extensions && context->options().dataDirectory == data;
    // Settings that changed (tests) take effect once no view uses the old context.
    if (!same && (!context || context.use_count() == 1)) {
        cefhost::WebViewOptions options;
        options.extensionDirectory = extensions;
        options.dataDirectory = data;
        options.program = program;
        options.software = rendering().software;
        context = std::make_shared<cefhost::WebViewContext>(options);
    }
    context->setExtraInfo(rendererExtraInfo(url.toStdString()));
    return context;
}

} // namespace browla
