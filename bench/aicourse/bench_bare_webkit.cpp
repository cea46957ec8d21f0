// A bare WebKitGTK window, the peer of the client's pages in the benches: it loads one page in a window of the
// given size, optionally with a script run at the start of each document (a stand-in for what the client's bridge
// gives the page), prints "loaded <ms>" at the first finished load and "--- \"<address>\"" to standard error at
// every one, and quits after the given time (0: when it is ended).
//   bench_bare_webkit URL SECONDS [--script FILE] [--size WxH] [--software]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

std::chrono::steady_clock::time_point g_start;
bool g_loaded = false;

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    std::fprintf(stderr, "--- \"%s\"\n", uri ? uri : "");
    if (g_loaded)
        return;
    g_loaded = true;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
    std::printf("loaded %.1f\n", ms);
    std::fflush(stdout);
}

gboolean quit(gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    g_start = std::chrono::steady_clock::now();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s URL SECONDS [--script FILE] [--size WxH] [--software]\n", argv[0]);
        return 2;
    }
    const char* url = argv[1];
    const double seconds = std::atof(argv[2]);
    std::string script;
    int width = 1280, height = 800;
    bool software = false;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
            std::ifstream in(argv[++i]);
            std::stringstream text;
            text << in.rdbuf();
            script = text.str();
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else if (!std::strcmp(argv[i], "--software")) {
            software = true;
        }
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (!script.empty()) {
        WebKitUserScript* user = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user);
        webkit_user_script_unref(user);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    if (software) {
        webkit_settings_set_hardware_acceleration_policy(
            webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    if (seconds > 0)
        g_timeout_add(static_cast<guint>(seconds * 1000), quit, nullptr);
    gtk_main();
    return 0;
}
