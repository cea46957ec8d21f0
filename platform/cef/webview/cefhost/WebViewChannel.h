#pragma once

#include <functional>
#include <memory>

#include "cefhost/PageChannel.h"

namespace cefhost {

class WebViewContext;

// Browser side of pages in WebKit web views of one web context. Each browser is a web view in its own native
// window: offscreen by default, or a top-level window that a caller embeds (embeddable). The page's renderer code
// runs in the web process's extension and talks to this side in user messages. GUI thread only, but processId()
// may be read from any thread.
class WebViewChannel : public PageChannel
{
    Q_OBJECT
public:
    explicit WebViewChannel(std::shared_ptr<WebViewContext> context, QObject* parent = nullptr);
    ~WebViewChannel() override;

    void setEmbeddable(bool embeddable);
    // The keys the host window acts on (Escape; Ctrl+Q), pressed in an embedded view's own window, go to
    // handler first (key and modifiers as Qt numbers); the view gets them only when it returns false.
    void setHostKeyHandler(std::function<bool(int key, int modifiers)> handler);
    // The X11 window of the browser's view, 0 when there is none.
    quint64 nativeWindow(int browserId) const;
    void resizeBrowser(int browserId, int width, int height);
    // Writes what the view shows to a PNG file; done gets whether that worked.
    void snapshot(int browserId, const QString& pngFile, std::function<void(bool)> done);
    // Keeps the signals back (a browser started before anybody listens) until release(), which sends them in
    // their order; what the views do meanwhile goes on.
    void hold();
    void release();

    bool start() override;
    void stop(int waitMs = 3000) override;
    bool isConnected() const override;
    qint64 processId() const override;

    bool createBrowser(int browserId, const QString& url) override;
    bool loadUrl(int browserId, const QString& url) override;
    bool reload(int browserId) override;
    bool closeBrowser(int browserId) override;
    bool executeJavaScript(int browserId, const QString& code, const QString& url = QString(), int line = 1) override;
    bool sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message) override;

private:
    struct Private;
    struct View;
    std::unique_ptr<Private> d;
};

} // namespace cefhost
