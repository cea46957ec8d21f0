/*
 * Wraps a WebKitFrame as a CefFrame that may outlive it. Only a weak reference ties the two, so
 * frame_ becomes null when the frame is finalized or when detach() cuts the tie first. Scripts run
 * in the context handed over by setContext: run() evaluates at once, while LoadURL() leaves its
 * work to the main loop.
 */
#include "WebFrame.h"

#include "WebBrowser.h"
#include "WebContext.h"
#include "WebRuntime.h"
#include "WebValue.h"

namespace cefwebkit {

WebFrame::WebFrame(WebKitFrame* frame, CefRefPtr<WebBrowser> browser)
    : frame_(frame)
    , id_(webkit_frame_get_id(frame))
    , main_(webkit_frame_is_main_frame(frame))
    , browser_(browser)
{
    g_object_weak_ref(G_OBJECT(frame_), &WebFrame::gone, this);
}

WebFrame::~WebFrame()
{
    // A set frame_ means the weak reference is still registered. Left in place, it would call
    // gone() on a destroyed wrapper.
    if (frame_)
        g_object_weak_unref(G_OBJECT(frame_), &WebFrame::gone, this);
}

void WebFrame::gone(gpointer data, GObject*)
{
    auto* self = static_cast<WebFrame*>(data);
    const guint64 id = self->id_;
    // Cleared before the browser is told: the weak reference has already fired, so a detach() from
    // there must not unregister it again.
    self->frame_ = nullptr;
    if (self->browser_)
        self->browser_->frameGone(id);
}

void WebFrame::detach()
{
    if (frame_) {
        // Saved while the frame can still be asked; GetURL() answers with this copy afterwards.
        url_ = webkit_frame_get_uri(frame_) ? webkit_frame_get_uri(frame_) : "";
        g_object_weak_unref(G_OBJECT(frame_), &WebFrame::gone, this);
        frame_ = nullptr;
    }
    browser_ = nullptr;
}

void WebFrame::run(const std::string& code, const std::string& url, int line)
{
    if (!context_ || context_->released())
        return;
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    // An empty url falls back to the frame's own. The result is dropped, and a failure that brings
    // no exception goes unreported.
    if (!context_->Eval(code, url.empty() ? GetURL().ToString() : url, line, result, exception) && exception)
        context_->reportUncaught(exception->GetMessage().ToString(), exception->GetScriptResourceName().ToString(),
            exception->GetLineNumber());
}

void WebFrame::LoadURL(const CefString& url)
{
    if (!frame_ || !WebRuntime::onRendererThread() || !context_)
        return;
    // Through the page's own location, so the navigation is the document's (and its policies apply).
    CefRefPtr<WebContext> context = context_;
    CefRefPtr<CefV8Value> target = CefV8Value::CreateString(url);
    WebRuntime::post(
        [context, target] {
            // The frame may have navigated since the task was posted, so the captured context is
            // checked again. Each successful Enter() needs the Exit() below.
            if (context->released() || !context->Enter())
                return;
            CefRefPtr<CefV8Value> location = context->GetGlobal()->GetValue("location");
            if (location && location->IsObject())
                location->SetValue("href", target, V8_PROPERTY_ATTRIBUTE_NONE);
            context->Exit();
        },
        0);
}

void WebFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line)
{
    if (frame_ && WebRuntime::onRendererThread())
        run(code.ToString(), script_url.ToString(), start_line);
}

CefString WebFrame::GetName()
{
    if (!context_ || context_->released() || !WebRuntime::onRendererThread())
        return CefString();
    JSCValue* name = jsc_context_evaluate(context_->js(), "window.name", -1);
    // Clears whatever the evaluation threw, so it doesn't stay pending for later script calls.
    context_->takeException();
    char* text = name && jsc_value_is_string(name) ? jsc_value_to_string(name) : nullptr;
    CefString out(std::string(text ? text : ""));
    g_free(text);
    if (name)
        g_object_unref(name);
    return out;
}

CefRefPtr<CefFrame> WebFrame::GetParent()
{
    // The extension interface names no parent: a sub-frame answers its page's main frame.
    if (main_ || !browser_)
        return nullptr;
    return browser_->GetMainFrame();
}

CefString WebFrame::GetURL()
{
    if (!frame_)
        return url_;
    const char* uri = webkit_frame_get_uri(frame_);
    return std::string(uri ? uri : "");
}

CefRefPtr<CefBrowser> WebFrame::GetBrowser()
{
    return browser_.get();
}

CefRefPtr<CefV8Context> WebFrame::GetV8Context()
{
    return context_ && !context_->released() ? context_.get() : nullptr;
}

} // namespace cefwebkit
