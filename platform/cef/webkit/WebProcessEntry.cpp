// The web process's entry into the renderer code: WebKit loads the extension library, hands it the command line
// and the extra-info list as initialization data, and the program's own entry code runs as in the helper program.
#include <cstdlib>
#include <string>
#include <vector>
#include <webkit2/webkit-web-extension.h>

#include "GVariantCodec.h"
#include "RendererInside.h"
#include "WebRuntime.h"
#include "include/cef_app.h"

// The renderer program's main(), built into the extension library under this name.
int lumo_web_process_main(int argc, char* argv[]);

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data)
{
    static std::vector<std::string> arguments;
    static std::vector<char*> argv;
    GVariant* init = const_cast<GVariant*>(data);
    CefRefPtr<CefListValue> extraInfo;
    if (init && g_variant_is_of_type(init, G_VARIANT_TYPE("(asav)"))) {
        GVariant* args = g_variant_get_child_value(init, 0);
        GVariant* extra = g_variant_get_child_value(init, 1);
        gsize n = 0;
        const gchar** strv = g_variant_get_strv(args, &n);
        for (gsize i = 0; i < n; ++i)
            arguments.emplace_back(strv[i]);
        g_free(strv);
        extraInfo = GVariantCodec::toList(extra);
        g_variant_unref(args);
        g_variant_unref(extra);
    }
    if (arguments.empty())
        arguments.emplace_back("renderer");
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The renderer code finds its files from its program's path: the helper program this library stands in for.
    if (!arguments.front().empty() && arguments.front()[0] == '/')
        setenv("LUMO_RENDERER_EXECUTABLE", arguments.front().c_str(), 1);
    cefwebkit::WebRuntime::begin(extension, extraInfo);
    lumo_web_process_main(static_cast<int>(arguments.size()), argv.data());
}

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info)
{
    CefRefPtr<CefCommandLine> commandLine = cefBeginProcess(args, application);
    if (!commandLine)
        return -1;
    cefwebkit::WebRuntime* rt = cefwebkit::WebRuntime::instance();
    if (commandLine->GetSwitchValue("type").ToString() != "renderer" || !rt)
        return 0;
    // The web process's own loop runs the renderer: the caller's entry code returns at once and the process goes
    // on, as the browser process does after this call (-1).
    rt->start(application, commandLine->GetSwitchValue("log-file").ToString());
    return -1;
}

bool cefOnRendererThread()
{
    return cefwebkit::WebRuntime::onRendererThread();
}

bool cefPostToRenderer(std::function<void()> task, int64 delayMs)
{
    return cefwebkit::WebRuntime::post(std::move(task), delayMs);
}

bool cefPostIdleToRenderer(std::function<void()> task)
{
    return cefwebkit::WebRuntime::postIdle(std::move(task));
}
