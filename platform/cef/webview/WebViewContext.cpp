// GTK and WebKit below: Qt's keywords are off in this file.
#define QT_NO_KEYWORDS
#include <QByteArray>
#include <QDir>
#include <QFile>

#include "GVariantCodec.h"
#include "cefhost/WebViewContext.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace cefhost {

namespace {

// Made owner-only, whatever the umask left; false for a link or anything but a folder in its place, which is left
// as it is (one line).
bool privateFolder(const QString& path)
{
    // The result is not looked at: the open below decides whether a usable folder is there.
    // Missing parents are created too.
    QDir().mkpath(path);
    const QByteArray native = QFile::encodeName(path);
    // Later steps use this descriptor, not the path, so the folder checked is the one whose mode
    // changes even if the path is swapped meanwhile. O_NOFOLLOW covers only the last path
    // component.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "webview: refusing the data folder %s (a link or no folder)\n", native.constData());
        return false;
    }
    struct stat st
    {
    };
    // The mask takes in the setuid, setgid and sticky bits: 0755 and 01700 both become 0700, while
    // an exact 0700 is left alone.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    ::close(fd);
    return true;
}

} // namespace

// Its address is the signal handler's user data, so it must stay in place while the handler is
// connected.
struct WebViewContext::Private
{
    WebViewOptions options;
    WebKitWebContext* context = nullptr;

    // WebKit emits this signal before it launches a web process, so options are read afresh each
    // time and later setter calls reach later processes.
    static void initializeExtensions(WebKitWebContext* context, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE_STRING_ARRAY);
        // Without a program, arguments holding "--lang=de" give "renderer", "--type=renderer",
        // "--lang=de".
        const QByteArray program = self->options.program.isEmpty() ? QByteArrayLiteral("renderer")
                                                                   : QFile::encodeName(self->options.program);
        g_variant_builder_add(&args, "s", program.constData());
        g_variant_builder_add(&args, "s", "--type=renderer");
        for (const QString& a : self->options.arguments)
            g_variant_builder_add(&args, "s", a.toUtf8().constData());
        // The order is fixed: command line first, extra info second.
        GVariant* items[] = { g_variant_builder_end(&args), GVariantCodec::fromList(self->options.extraInfo) };
        webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_tuple(items, 2));
    }
};

bool WebViewContext::initialize()
{
    // -1 is untried, 0 failed, 1 ready. A failure is remembered and not retried.
    static int state = -1;
    // GDK reads the variable while GTK initialises, so it must be set first. A value already
    // present wins, even an empty one.
    if (state < 0) {
        // Under Wayland the views need XWayland like the rest of the program.
        if (!std::getenv("GDK_BACKEND"))
            setenv("GDK_BACKEND", "x11", 1);
        state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return state == 1;
}

WebViewContext::WebViewContext(const WebViewOptions& options)
    : d(new Private)
{
    d->options = options;
    const QString base = options.dataDirectory;
    const QByteArray data = QFile::encodeName(base + QStringLiteral("/data"));
    const QByteArray cache = QFile::encodeName(base + QStringLiteral("/cache"));
    // Without a folder of its own the engine keeps its data in memory for this run.
    const bool own
        = privateFolder(base) && privateFolder(QFile::decodeName(data)) && privateFolder(QFile::decodeName(cache));
    // One refused folder of the three is enough to make the whole session ephemeral.
    WebKitWebsiteDataManager* manager = own
        ? WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
            data.constData(), "base-cache-directory", cache.constData(), nullptr))
        : webkit_website_data_manager_new_ephemeral();
    d->context = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager.
    g_object_unref(manager);
    // WebKit keeps cookies in memory unless given a file; with base "/x" that is
    // "/x/data/cookies.sqlite".
    if (own)
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(d->context),
            (data + "/cookies.sqlite").constData(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_set_cache_model(d->context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    webkit_web_context_set_web_extensions_directory(
        d->context, QFile::encodeName(options.extensionDirectory).constData());
    g_signal_connect(d->context, "initialize-web-extensions", G_CALLBACK(&Private::initializeExtensions), d.get());
}

WebViewContext::~WebViewContext()
{
    // Views may hold references that keep the context alive after the unref, and its handler would
    // then read the freed Private.
    g_signal_handlers_disconnect_by_data(d->context, d.get());
    g_object_unref(d->context);
}

const WebViewOptions& WebViewContext::options() const
{
    return d->options;
}

void WebViewContext::setExtraInfo(CefRefPtr<CefListValue> extraInfo)
{
    // Running web processes are not told; the next launch picks the list up.
    d->options.extraInfo = extraInfo;
}

void WebViewContext::setSoftware(bool software)
{
    d->options.software = software;
}

void* WebViewContext::handle() const
{
    // Borrowed: no reference is added for the caller.
    return d->context;
}

} // namespace cefhost
