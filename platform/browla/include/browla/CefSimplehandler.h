#pragma once
#include <memory>
#include <string>
#include <vector>

class CefBrowserDelegate;

// The framework's client of one browser view. Every event of its browser goes to the delegate given at
// construction. Operations run on the GUI thread.
class CefSimplehandler
{
public:
    explicit CefSimplehandler(CefBrowserDelegate* delegate);
    ~CefSimplehandler();
    CefSimplehandler(const CefSimplehandler&) = delete;
    CefSimplehandler& operator=(const CefSimplehandler&) = delete;

    // Creates the browser inside the native window and starts loading url; OnBrowserCreated follows.
    bool CreateBrowser(void* parentWindowId, int x, int y, int w, int h, const char* url);
    // Id of the browser, -1 when there is none.
    int GetCurrentBrowser() const;

    // Start closing; OnBrowserBeforeClose follows with the browser's id once it is gone.
    void CloseAllBrowsers(bool force);
    void CloseBrowserSignal();
    bool IsBrowserClosing() const;
    // Tells the renderer side that the program is quitting.
    void RenderExitSignal();

    // Runs code in the main frame of the browser's page.
    void ExecuteJavaScript(int browserId, std::string code);
    // Calls the page function name in the view's renderer with text arguments, or with a text and five ints.
    int V8HandlerExecute(const char* name, std::vector<std::string> args);
    int V8HandlerExecute(const char* name, const char* data, int a, int b, int c, int d, int e);

    void LoadURL(const char* url);
    void Back();
    void Forward();
    void Reload();
    void ClearCache();
    // Fills buf with the current URL, NUL-terminated.
    void currentUrl(char* buf, int size);
    void setBrowserFocus();

    // Fits the browser to a rectangle of its window, in device-independent pixels; scale is the screen's ratio.
    void reposCefBrowser(int x, int y, int w, int h, float scale);
    // The top-level window is being moved or resized.
    void notifyMoveOrResizeStarted();

    // No delegate call runs or follows once this returns (the delegate is going away).
    void DetachDelegate();

    // Starts the page of the first browser at url ahead of the window that shows it (WebKit only): the first
    // CreateBrowser for url takes it over with every event since, any other first browser ends it. GUI thread.
    static void PrestartBrowser(const std::string& url);
    // Ends a page started ahead that no browser took.
    static void EndPrestartedBrowser();
    // The renderer program started for each browser; empty means the helper program of the application folder.
    static void SetRendererProgram(const std::string& path);
    // Which engine serves new browsers: "" (WebKit web views with an X11 display, else the script host's renderer
    // processes), "script" or "webkit"; LUMO_BROWSER_ENGINE wins over it. GUI thread.
    static void SetBrowserEngine(const std::string& engine);
    // Folder of the renderer's web-process extension library; empty means the renderer program's folder.
    static void SetRendererExtensionDirectory(const std::string& path);
    // How long a closing browser's renderer gets to end before it is killed.
    static void SetCloseTimeout(int ms);
    // Process id of this browser's renderer, 0 when none runs (diagnostics and tests).
    long long RendererProcessId() const;
    // Writes what the page shows to a PNG file, soon; WebKit views only (diagnostics and tests).
    void WritePageSnapshot(const std::string& pngFile);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
