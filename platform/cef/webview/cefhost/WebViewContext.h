#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "include/cef_values.h"

namespace cefhost {

struct WebViewOptions
{
    // Folder of the web-process extension library (the renderer code).
    QString extensionDirectory;
    // The web context's data and cache folders go below it (made owner-only).
    QString dataDirectory;
    // The renderer program the extension stands in for (its path is the renderer's argv[0]).
    QString program;
    // The renderer's command line as its entry code gets it ("--type=renderer" is added first).
    QStringList arguments;
    CefRefPtr<CefListValue> extraInfo;
    // The views draw in software (no compositing through OpenGL); see WebRendering.
    bool software = false;
};

// One WebKit web context: its web processes (each loads the extension with the command line and the extra-info
// list), its network process and its data folders. GUI thread only.
class WebViewContext
{
public:
    // GTK on the program's X11 display (asked for on Wayland too); false when there is none.
    static bool initialize();

    explicit WebViewContext(const WebViewOptions& options);
    ~WebViewContext();
    WebViewContext(const WebViewContext&) = delete;
    WebViewContext& operator=(const WebViewContext&) = delete;

    const WebViewOptions& options() const;
    // The list the web processes started from now on get.
    void setExtraInfo(CefRefPtr<CefListValue> extraInfo);
    // How views made from now on draw (the options' software).
    void setSoftware(bool software);
    // The WebKitWebContext.
    void* handle() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace cefhost
