#pragma once
#include <QString>

#include <memory>
#include <string>

namespace cefhost {
class WebViewChannel;
class WebViewContext;
} // namespace cefhost

namespace browla {

// Which engine serves new browsers: WebKit web views (in one web context) whenever the program has an X11 display
// and the renderer's extension library is there; the script host's renderer processes under the offscreen
// platform, without the library, and when LUMO_BROWSER_ENGINE is "script". "webkit" asks for WebKit on any Qt
// platform (the views are then not embedded). GUI thread only.
class WebEngine
{
public:
    // Test seam: "", "script" or "webkit"; LUMO_BROWSER_ENGINE wins over it.
    static void setChoice(const std::string& engine);
    // Folder of the renderer's extension library; empty means the renderer program's folder.
    static void setExtensionDirectory(const std::string& path);

    // The web context for a new browser at url whose renderer program is program; null when the script host
    // serves.
    static std::shared_ptr<cefhost::WebViewContext> contextFor(const QString& program, const QString& url);
    // Whether the views are embedded in the browsers' native windows (X11 only).
    static bool embeds();

    // Starts the web view of browser browserId at url ahead of the window that will show it (its web process is
    // the slowest part of a browser's start), its signals held; nothing when the script host serves.
    static void prestart(const QString& program, const QString& url, int browserId);
    // The view started ahead for url from program in the current context, taken by the caller with its browser
    // id; null when there is none. A view started for anything else is ended: only the first browser may take it.
    static cefhost::WebViewChannel* takePrestarted(const QString& program, const QString& url, int* browserId);
    // Ends a view started ahead that nobody took.
    static void endPrestarted();
};

} // namespace browla
