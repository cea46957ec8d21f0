// GTK and WebKit below: Qt's keywords are off in this file.
#define QT_NO_KEYWORDS
#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <atomic>

#include "GVariantCodec.h"
#include "cefhost/WebViewChannel.h"
#include "cefhost/WebViewContext.h"

#include <cairo.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cefhost {

namespace {

// These names are the protocol with the extension in the web process and must be the same on both
// sides: process messages go both ways, browser-created comes from there, load-error goes there.
constexpr const char* kProcessMessage = "lumo.process";
constexpr const char* kBrowserCreated = "lumo.browser-created";
constexpr const char* kLoadError = "lumo.load-error";

// WebKit's load errors in the engine's error codes.
int errorCode(const GError* error)
{
    if (!error)
        return ERR_FAILED;
    // Code numbers repeat between GLib error domains, so the domain is tested before the code.
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED:
            return ERR_ABORTED;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
            return ERR_FILE_NOT_FOUND;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
            return ERR_UNKNOWN_URL_SCHEME;
        default:
            return ERR_FAILED;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR)
        return error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI ? ERR_UNKNOWN_URL_SCHEME : ERR_ABORTED;
    if (error->domain == G_RESOLVER_ERROR)
        return ERR_NAME_NOT_RESOLVED;
    if (error->domain == G_TLS_ERROR)
        return ERR_CERT_AUTHORITY_INVALID;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return ERR_CONNECTION_REFUSED;
        case G_IO_ERROR_TIMED_OUT:
            return ERR_TIMED_OUT;
        case G_IO_ERROR_NOT_FOUND:
            return ERR_FILE_NOT_FOUND;
        case G_IO_ERROR_CANCELLED:
            return ERR_ABORTED;
        default:
            return ERR_CONNECTION_FAILED;
        }
    }
    return ERR_FAILED;
}

// An address without a scheme gives false; loadFailed then reports a general failure as an unknown
// scheme.
bool knownScheme(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    for (const char* known : { "http", "https", "file", "about", "data", "blob" }) {
        if (scheme == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

// One browser, and the data pointer of its GTK and WebKit signal handlers. createBrowser makes it,
// the views map holds it, and destroy deletes it after cutting the view's handlers off.
struct WebViewChannel::View
{
    WebViewChannel* channel = nullptr;
    int id = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    // Set by the first browser-created message and kept after the web process ends, so
    // browserCreated is told once per View.
    bool created = false;
    // True from a load's first error until the next load starts; it holds back further errors and
    // the loadEnd.
    bool failed = false;
    // 0 while no web process is known; messages then wait in pending.
    qint64 pid = 0;
    QString url;
    QString title;
    QVector<CefRefPtr<CefProcessMessage>> pending;
};

struct WebViewChannel::Private
{
    std::shared_ptr<WebViewContext> context;
    bool embeddable = false;
    std::function<bool(int, int)> hostKey;
    bool started = false;
    // Signals kept back while held, in their order.
    bool held = false;
    QVector<std::function<void()>> heldSignals;
    QMap<int, View*> views;
    // The latest web process of a browser, read from any thread.
    std::atomic<qint64> pid { 0 };

    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
    static gboolean loadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer data);
    static gboolean tlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data);
    static void titleChanged(GObject* object, GParamSpec*, gpointer data);
    static void loadingChanged(GObject* object, GParamSpec*, gpointer data);
    static gboolean userMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data);
    static void processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data);
    static gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer data);
    static void send(View* v, const char* name, GVariant* parameters);
    static void flush(View* v);
    static void destroy(View* v);

    // Sends a signal at once, or keeps it while held.
    template <typename Signal> void tell(Signal&& signal)
    {
        // Closures carry ids and copied text rather than the View, because they may run after it
        // is deleted.
        if (held)
            heldSignals.push_back(std::forward<Signal>(signal));
        else
            signal();
    }
};

// Offers Escape and Ctrl+Q to the host before the page sees them; TRUE keeps the key from the
// page.
gboolean WebViewChannel::Private::keyPressed(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* v = static_cast<View*>(data);
    // The mask drops Caps Lock and Num Lock, so they don't spoil the comparisons; Ctrl+Shift+Q
    // keeps Shift and goes to the page.
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    int key = 0;
    int qtModifiers = 0;
    if (event->keyval == GDK_KEY_Escape && modifiers == 0) {
        key = Qt::Key_Escape;
    } else if ((event->keyval == GDK_KEY_q || event->keyval == GDK_KEY_Q) && modifiers == GDK_CONTROL_MASK) {
        key = Qt::Key_Q;
        qtModifiers = Qt::ControlModifier;
    }
    const auto& handler = v->channel->d->hostKey;
    return key && handler && handler(key, qtModifiers) ? TRUE : FALSE;
}

// Sent without a callback, so neither a reply nor a failed delivery is seen here.
void WebViewChannel::Private::send(View* v, const char* name, GVariant* parameters)
{
    webkit_web_view_send_message_to_page(v->view, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
}

void WebViewChannel::Private::flush(View* v)
{
    // The queue is emptied before sending, so a message goes out once; the order of the
    // sendProcessMessage calls is kept.
    const auto pending = std::move(v->pending);
    v->pending.clear();
    for (const auto& message : pending)
        send(v, kProcessMessage, GVariantCodec::fromMessage(message));
}

// Turns WebKit's load stages into loadStart at commit, when redirects are done and the address is
// settled, and loadEnd at finish. WebKit also reports finish after a failure, hence the test of
// failed there.
void WebViewChannel::Private::loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* v = static_cast<View*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    const QString url = QString::fromUtf8(uri ? uri : "");
    if (event == WEBKIT_LOAD_STARTED) {
        v->failed = false;
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        // A new document: its title is told even when it is the old one's.
        v->url = url;
        v->title.clear();
        v->channel->d->tell([channel = v->channel, id = v->id, url] { Q_EMIT channel->loadStart(id, 0, true, url); });
    } else if (event == WEBKIT_LOAD_FINISHED && !v->failed) {
        // The document's title is told by its load end at the latest (WebKit may tell it later, or not at all
        // when it equals the previous document's).
        titleChanged(G_OBJECT(view), nullptr, v);
        int status = 0;
        if (WebKitWebResource* main = webkit_web_view_get_main_resource(view)) {
            if (WebKitURIResponse* response = webkit_web_resource_get_response(main))
                status = static_cast<int>(webkit_uri_response_get_status_code(response));
        }
        // Documents that are not from HTTP (files, about:blank) count as found.
        v->channel->d->tell([channel = v->channel, id = v->id, url, status] {
            Q_EMIT channel->loadEnd(id, 0, true, url, status > 0 ? status : 200);
        });
    }
}

// Reports a load's first error to the web process and to the channel's listeners; tlsFailed comes
// through here too. TRUE tells WebKit the error is dealt with.
gboolean WebViewChannel::Private::loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
{
    auto* v = static_cast<View*>(data);
    // Should a second error arrive for the same load, it is swallowed; loadChanged clears the mark
    // when a new load starts.
    if (v->failed)
        return TRUE;
    v->failed = true;
    const QString text = QString::fromUtf8(error ? error->message : "");
    const QString url = QString::fromUtf8(uri ? uri : "");
    int code = errorCode(error);
    // A general failure for "foo:bar" becomes ERR_UNKNOWN_URL_SCHEME, while the same for an https
    // address stays ERR_FAILED.
    if (code == ERR_FAILED && !knownScheme(url))
        code = ERR_UNKNOWN_URL_SCHEME;
    v->url = url;
    if (v->created)
        send(v, kLoadError, g_variant_new("(iss)", code, text.toUtf8().constData(), url.toUtf8().constData()));
    // Last, because a receiver may close this browser, which deletes v.
    v->channel->d->tell([channel = v->channel, id = v->id, code, text, url] {
        Q_EMIT channel->loadError(id, 0, true, code, text, url);
    });
    // No error page of WebKit's own: the caller shows its own.
    return TRUE;
}

gboolean WebViewChannel::Private::tlsFailed(
    WebKitWebView* view, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data)
{
    // Lives on the stack with a constant text, so loadFailed may read it but must not free or keep
    // it. The G_TLS_ERROR domain is what makes errorCode give ERR_CERT_AUTHORITY_INVALID.
    GError error { G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, const_cast<gchar*>("certificate not trusted") };
    return loadFailed(view, WEBKIT_LOAD_STARTED, uri, &error, data);
}

// Runs on WebKit's notify and again from loadChanged at the end of a load; the comparison with
// v->title keeps the second from telling the same title twice.
void WebViewChannel::Private::titleChanged(GObject* object, GParamSpec*, gpointer data)
{
    auto* v = static_cast<View*>(data);
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
    const QString t = QString::fromUtf8(title ? title : "");
    // A new document starts untitled; only a title it sets is told.
    if (t.isEmpty() || t == v->title)
        return;
    v->title = t;
    v->channel->d->tell([channel = v->channel, id = v->id, t] { Q_EMIT channel->titleChange(id, t); });
}

void WebViewChannel::Private::loadingChanged(GObject* object, GParamSpec*, gpointer data)
{
    auto* v = static_cast<View*>(data);
    const bool loading = webkit_web_view_is_loading(WEBKIT_WEB_VIEW(object));
    v->channel->d->tell(
        [channel = v->channel, id = v->id, loading] { Q_EMIT channel->loadingStateChange(id, loading); });
}

// TRUE marks a message as handled; names not known here are left to WebKit with FALSE.
gboolean WebViewChannel::Private::userMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data)
{
    auto* v = static_cast<View*>(data);
    const char* name = webkit_user_message_get_name(message);
    GVariant* params = webkit_user_message_get_parameters(message);
    if (g_strcmp0(name, kProcessMessage) == 0) {
        if (CefRefPtr<CefProcessMessage> m = GVariantCodec::toMessage(params)) {
            v->channel->d->tell(
                [channel = v->channel, id = v->id, m] { Q_EMIT channel->processMessageReceived(id, m); });
        }
        return TRUE;
    }
    if (g_strcmp0(name, kBrowserCreated) == 0) {
        gint64 pid = 0;
        // The type is tested because g_variant_get requires the format to match; otherwise pid
        // stays 0.
        if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(x)")))
            g_variant_get(params, "(x)", &pid);
        // A View can get this message again when a new web process takes over, for example on a
        // reload after a crash; pid is then renewed and the queue sent, but browserCreated isn't
        // repeated.
        const bool first = !v->created;
        v->created = true;
        v->pid = pid;
        v->channel->d->pid.store(pid);
        // Queued messages go before browserCreated is told, so they stay ahead of those its
        // receiver sends.
        flush(v);
        if (first)
            v->channel->d->tell([channel = v->channel, id = v->id] { Q_EMIT channel->browserCreated(id); });
        return TRUE;
    }
    return FALSE;
}

// created stays true while pid drops to 0, so sendProcessMessage queues until the next
// browser-created message flushes.
void WebViewChannel::Private::processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    auto* v = static_cast<View*>(data);
    v->pid = 0;
    v->channel->d->pid.store(0);
    const QString text = reason == WEBKIT_WEB_PROCESS_CRASHED ? QStringLiteral("web process crashed")
        : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT  ? QStringLiteral("web process exceeded its memory limit")
                                                              : QStringLiteral("web process ended");
    v->channel->d->tell([channel = v->channel, text] { Q_EMIT channel->disconnected(text); });
}

void WebViewChannel::Private::destroy(View* v)
{
    // The view's handlers go first, so that tearing it down can't call one with a View about to be
    // deleted. Destroying the window takes the view inside it along.
    g_signal_handlers_disconnect_by_data(v->view, v);
    gtk_widget_destroy(v->window);
    delete v;
}

WebViewChannel::WebViewChannel(std::shared_ptr<WebViewContext> context, QObject* parent)
    : PageChannel(parent)
    , d(new Private)
{
    // Lets this type travel through queued signal connections, as processMessageReceived carries
    // it.
    qRegisterMetaType<CefRefPtr<CefProcessMessage>>();
    d->context = std::move(context);
}

WebViewChannel::~WebViewChannel()
{
    stop(0);
}

void WebViewChannel::setEmbeddable(bool embeddable)
{
    d->embeddable = embeddable;
}

void WebViewChannel::hold()
{
    d->held = true;
}

void WebViewChannel::release()
{
    d->held = false;
    // A signal's receiver may hold the channel again or end it: each is taken out before it is sent.
    QPointer<WebViewChannel> self(this);
    while (self && !d->held && !d->heldSignals.isEmpty())
        d->heldSignals.takeFirst()();
}

bool WebViewChannel::start()
{
    d->started = d->context && WebViewContext::initialize();
    return d->started;
}

// Closes the browsers without telling browserDestroyed, unlike closeBrowser. The map is emptied
// before the views go, so a lookup made meanwhile finds none of them.
void WebViewChannel::stop(int)
{
    const auto views = d->views;
    d->views.clear();
    d->pid.store(0);
    for (View* v : views)
        Private::destroy(v);
}

// One browser with a running web process is enough; after a crash created is still set but pid is
// 0.
bool WebViewChannel::isConnected() const
{
    for (View* v : d->views) {
        if (v->created && v->pid)
            return true;
    }
    return false;
}

qint64 WebViewChannel::processId() const
{
    return d->pid.load();
}

void WebViewChannel::setHostKeyHandler(std::function<bool(int, int)> handler)
{
    d->hostKey = std::move(handler);
}

quint64 WebViewChannel::nativeWindow(int browserId) const
{
    View* v = d->views.value(browserId);
    if (!v)
        return 0;
    // A GdkWindow exists once the widget is realized, so this makes the id available before the
    // window is shown. The result is 0 for an unknown browser or a window that isn't on X11.
    gtk_widget_realize(v->window);
    GdkWindow* window = gtk_widget_get_window(v->window);
    return window && GDK_IS_X11_WINDOW(window) ? static_cast<quint64>(gdk_x11_window_get_xid(window)) : 0;
}

void WebViewChannel::resizeBrowser(int browserId, int width, int height)
{
    if (View* v = d->views.value(browserId)) {
        // GTK wants sizes of at least 1, so 0 by 300 becomes 1 by 300. An embeddable window is
        // first shown here, as createBrowser leaves it hidden.
        gtk_window_resize(GTK_WINDOW(v->window), width > 0 ? width : 1, height > 0 ? height : 1);
        gtk_widget_show_all(v->window);
    }
}

// Answers through done: at once with false for an unknown browser, otherwise later, when the
// capture has finished.
void WebViewChannel::snapshot(int browserId, const QString& pngFile, std::function<void(bool)> done)
{
    View* v = d->views.value(browserId);
    if (!v) {
        done(false);
        return;
    }
    struct Request
    {
        QByteArray file;
        std::function<void(bool)> done;
    };
    // On the heap because the capture finishes after this returns; the callback deletes it after
    // calling done.
    auto* request = new Request { pngFile.toUtf8(), std::move(done) };
    webkit_web_view_get_snapshot(
        v->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* r = static_cast<Request*>(data);
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            bool ok = false;
            if (surface) {
                ok = cairo_surface_write_to_png(surface, r->file.constData()) == CAIRO_STATUS_SUCCESS;
                cairo_surface_destroy(surface);
            }
            r->done(ok);
            delete r;
        },
        request);
}

// Refuses before start has succeeded and for an id already in use, so an existing View isn't
// overwritten in the map.
bool WebViewChannel::createBrowser(int browserId, const QString& url)
{
    if (!d->started || d->views.contains(browserId))
        return false;
    auto* v = new View;
    v->channel = this;
    v->id = browserId;
    // An embeddable browser gets a real top-level window whose id nativeWindow can give out;
    // otherwise the page is drawn into an offscreen window and nothing appears on the screen.
    v->window = d->embeddable ? gtk_window_new(GTK_WINDOW_TOPLEVEL) : gtk_offscreen_window_new();
    if (d->embeddable)
        gtk_window_set_decorated(GTK_WINDOW(v->window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(v->window), 800, 600);
    v->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", d->context->handle(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(v->view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    if (d->context->options().software) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
    }
    // A document restored from the page cache would come back without a context of its own (no bridge): going
    // back loads it anew.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    gtk_container_add(GTK_CONTAINER(v->window), GTK_WIDGET(v->view));
    // Connected before the load below, so its first events are not missed.
    g_signal_connect(v->view, "load-changed", G_CALLBACK(&Private::loadChanged), v);
    g_signal_connect(v->view, "load-failed", G_CALLBACK(&Private::loadFailed), v);
    g_signal_connect(v->view, "load-failed-with-tls-errors", G_CALLBACK(&Private::tlsFailed), v);
    g_signal_connect(v->view, "notify::title", G_CALLBACK(&Private::titleChanged), v);
    g_signal_connect(v->view, "notify::is-loading", G_CALLBACK(&Private::loadingChanged), v);
    g_signal_connect(v->view, "user-message-received", G_CALLBACK(&Private::userMessage), v);
    g_signal_connect(v->view, "web-process-terminated", G_CALLBACK(&Private::processTerminated), v);
    // Before the window hands the key to the page.
    if (d->embeddable)
        g_signal_connect(v->window, "key-press-event", G_CALLBACK(&Private::keyPressed), v);
    if (!d->embeddable)
        gtk_widget_show_all(v->window);
    // Entered before loading, so a receiver of the first signals can already look the browser up
    // by id.
    d->views.insert(browserId, v);
    webkit_web_view_load_uri(v->view, (url.isEmpty() ? QStringLiteral("about:blank") : url).toUtf8().constData());
    return true;
}

// True means the load was asked for; its outcome comes through loadChanged or loadFailed.
bool WebViewChannel::loadUrl(int browserId, const QString& url)
{
    View* v = d->views.value(browserId);
    if (!v)
        return false;
    webkit_web_view_load_uri(v->view, url.toUtf8().constData());
    return true;
}

bool WebViewChannel::reload(int browserId)
{
    View* v = d->views.value(browserId);
    if (!v)
        return false;
    webkit_web_view_reload(v->view);
    return true;
}

bool WebViewChannel::closeBrowser(int browserId)
{
    // Taken out of the map first, so later calls with this id fail while browserDestroyed is still
    // to come.
    View* v = d->views.take(browserId);
    if (!v)
        return false;
    Private::destroy(v);
    // The page's extension tells OnBrowserDestroyed in its process; this side has nothing more to wait for.
    QPointer<WebViewChannel> self(this);
    QTimer::singleShot(0, this, [self, browserId] {
        if (self)
            Q_EMIT self->browserDestroyed(browserId);
    });
    return true;
}

// The script runs later in the web process; with no callback given, its result or exception isn't
// seen here.
bool WebViewChannel::executeJavaScript(int browserId, const QString& code, const QString& url, int)
{
    View* v = d->views.value(browserId);
    if (!v)
        return false;
    const QByteArray script = code.toUtf8();
    const QByteArray source = url.toUtf8();
    webkit_web_view_evaluate_javascript(v->view, script.constData(), script.size(), nullptr,
        source.isEmpty() ? nullptr : source.constData(), nullptr, nullptr, nullptr);
    return true;
}

// True means accepted, not delivered: before browser-created, or after the web process ended, the
// message waits for flush.
bool WebViewChannel::sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message)
{
    View* v = d->views.value(browserId);
    if (!v || !message)
        return false;
    if (!v->created || !v->pid) {
        v->pending.push_back(message);
        return true;
    }
    Private::send(v, kProcessMessage, GVariantCodec::fromMessage(message));
    return true;
}

} // namespace cefhost
