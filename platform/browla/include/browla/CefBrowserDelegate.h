#pragma once

// Events of one browser, delivered to its view. The framework calls them on its own threads, never assuming
// the GUI thread. Texts are NUL-terminated; a null pointer stands for an empty text.
class CefBrowserDelegate
{
public:
    virtual void OnBrowserCreated() = 0;
    virtual void OnIgnoredEvent1() { }
    // The browser with this id is gone.
    virtual void OnBrowserBeforeClose(int browserId) = 0;
    virtual void OnIgnoredEvent3() { }
    virtual void OnBrowserLoadEnd(const char* url) = 0;
    virtual void OnBrowserLoadError(int errorCode, const char* url) = 0;
    virtual void OnBrowserRenderCrashed(const char* url) = 0;
    virtual void OnBrowserTitleChange(int browserId, const char* title) = 0;
    virtual void OnBrowserFullscreen(bool fullscreen) = 0;
    virtual void OnIgnoredEvent9() { }
    virtual void OnIgnoredEvent10() { }
    virtual void OnIgnoredEvent11() { }
    virtual void OnIgnoredEvent12() { }
    // Courseware containers of the page: readiness, load state and commands for the classroom engine.
    virtual void OnDCWContainerReady() = 0;
    virtual void OnDBContainerCMDToOrvale(int browserId, const char* command) = 0;
    virtual void OnBZDCWContainerReady() = 0;
    virtual void OnBZDCWLoadReady() = 0;
    virtual void OnBZDCWLoadError() = 0;
    virtual void OnBZContainerCMDToOrvale(int browserId, const char* data) = 0;
    // The page signed in (url in Latin-1).
    virtual void onMsgLoginSuccess(const char* url) = 0;
    // The page set a cookie for url (Latin-1).
    virtual void OnWebSetCookie(const char* name, const char* value, const char* url) = 0;
    virtual void OnSnapShot() = 0;
    virtual void OnOpenUrl(const char* url) = 0;
    virtual void OnMakeMarker() = 0;
    virtual ~CefBrowserDelegate() = default;
};
