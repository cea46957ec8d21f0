#include "RendererGlobals.h"

std::map<CallbackKey, CallbackEntry> callback_map_;
std::map<std::string, CefRefPtr<CefV8Value>> g_jsCallbackMap;
int g_coreId = 0;
bool s_is1V1room = false;
std::map<int, OrvaleCallback> g_mapCoreId2Callback;
CefRefPtr<CefFrame> g_dwcframe;
CefRefPtr<CefFrame> g_dwcframe_bz;
LMJsCallback m_lmJsCallBack;

namespace {
int g_nextMsgId = 0;
}

int genMsgId()
{
    return g_nextMsgId++;
}
