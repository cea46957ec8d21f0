/*
 * Accepts four known function names by returning true, leaving retval and exception untouched;
 * another name is logged and answered with false. No state is kept, so a released context needs no
 * cleanup.
 */
#include "QuentaHandler.h"

#include "value_def.h"

#include "Util.h"

bool QuentaHandler::Execute(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    const std::string n = name.ToString();
    if (n == FUNC_QUENTA_CallNative || n == FUNC_QUENTA_RegisterCallBack || n == FUNC_QUENTA_RegisterVideoDataCallBack
        || n == FUNC_QUENTA_RegisterAudioDataCallBack)
        return true;
    pelto::Util::error("Function does not exist. %s", n.c_str());
    return false;
}

void QuentaHandler::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) { }
