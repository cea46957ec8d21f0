/*
 * Passes page calls to the real-time SDK, whatever the method name, and reports each as taken.
 * Results come back through CallNativeCallback, events through the observer that OnInit adds.
 */
#include "AvAbility.h"

#include "NimbraCallbackImpl.h"
#include "NimbraCallbackManager.h"
#include "NimbraCallbackToJsObserver.h"
#include "NimbraProxy.h"

#include <memory>

const std::vector<std::string>& AvAbility::MethodNames()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> names = { "getFunctionList", "getVersion", "setSdkMode", "setQOEMode",
        "createEngine", "setHostAddress", "setAccessToken", "setProxy", "initClassroom", "startClassroom", "roomCtrl",
        "exitClassroom", "destroyEngine", "sendSignalMsg", "cameraCtrl", "micCtrl", "speakerCtrl", "externalCtrl",
        "registerReceiveFromNative" };
    return names;
}

bool AvAbility::Handle(const CefString&, const CefString& method, const CefString& params, CefRefPtr<CefV8Value>&)
{
    InitAbility(method.ToString());
    // The SDK gets the text as the page wrote it; only the logged copy is masked.
    NimbraProxy::getInstance()->callNative(method.ToString(), params.ToString(), CallNativeCallback);
    return true;
}

void AvAbility::OnInit()
{
    NimbraProxy::getInstance()->setFaceEngineMode(0);
    NimbraCallbackManager::Instance()->AddObserver(std::make_shared<NimbraCallbackToJsObserver>());
}

void AvAbility::OnUninit()
{
    // Observers go first, so events raised while leaving the room and destroying the engine no
    // longer reach the page through them.
    NimbraCallbackManager::Instance()->ClearObservers();
    NimbraProxy::getInstance()->exitClassroom();
    NimbraProxy::getInstance()->destroyEngine();
}
