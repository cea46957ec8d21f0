#include "WebEngine.h"

#include "BrowserHost.h"
#include "BundlePaths.h"

#include "browla/BrowlaState.h"
#include "browla/IInterfaceCallback.h"

#include <cefhost/WebRendering.h>
#include <cefhost/WebViewChannel.h>
#include <cefhost/WebViewContext.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>

namespace browla {
namespace {
std::string g_choice;
std::string g_extensionDirectory;
// Kept for the program's life: the one context of all views (its processes end with the program).
std::shared_ptr<cefhost::WebViewContext>* g_context = nullptr;

// The first browser's view, started ahead (GUI thread).
struct Prestarted
{
    QString program;
    QString url;
    int browserId = 0;
    const cefhost::WebViewContext* context = nullptr;
    cefhost::WebViewChannel* channel = nullptr;
};
Prestarted g_prestarted;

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
    // The rendering probe loads the OpenGL driver on a thread of its own meanwhile.
    cefhost::WebRendering::begin(GPUenabled());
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
        context = std::make_shared<cefhost::WebViewContext>(options);
        context->setSoftware(rendering().software);
    }
    context->setExtraInfo(rendererExtraInfo(url.toStdString()));
    return context;
}

void WebEngine::prestart(const QString& program, const QString& url, int browserId)
{
    if (g_prestarted.channel)
        return;
    std::shared_ptr<cefhost::WebViewContext> context = contextFor(program, url);
    if (!context)
        return;
    auto* channel = new cefhost::WebViewChannel(context);
    channel->setEmbeddable(embeds());
    channel->hold();
    if (!channel->start() || !channel->createBrowser(browserId, url)) {
        delete channel;
        return;
    }
    g_prestarted = { program, url, browserId, context.get(), channel };
}

cefhost::WebViewChannel* WebEngine::takePrestarted(const QString& program, const QString& url, int* browserId)
{
    Prestarted started = g_prestarted;
    g_prestarted = Prestarted();
    if (!started.channel)
        return nullptr;
    const bool fits
        = started.program == program && started.url == url && g_context && g_context->get() == started.context;
    if (!fits) {
        delete started.channel;
        return nullptr;
    }
    *browserId = started.browserId;
    return started.channel;
}

void WebEngine::endPrestarted()
{
    // GTK's objects go on the GUI thread only (a process ending from elsewhere leaves them to the exit).
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    delete g_prestarted.channel;
    g_prestarted = Prestarted();
}

} // namespace browla
