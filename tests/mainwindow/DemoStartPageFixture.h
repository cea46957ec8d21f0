#pragma once
// A real main window whose start page is the demo school's: the page signs the demo child in through its cookies
// (and takes a road when asked), the real helper, main window and brenzosdk take the child into the school's classes.
#include "NativeClassFixture.h"

#include "BridgeOriginConfig.h"
#include "CInterfaceCallbackImpl.h"
#include "StartPage.h"
#include "Util.h"

#include <Keychain.h>
#include <MemoryKeychain.h>
#include <browla/IInterfaceCallback.h>

class DemoStartPageClasses : public NativeClassFixture
{
protected:
    void beforeWindow() override
    {
        m_previousKeychain = macos::Keychain::setShared(m_keychain);
        bridge = std::make_unique<BridgeOriginConfig>(base.toStdString());
        browla::SetCallback(&callback);
        qputenv("LUMO_START_URL", (base + "/").toUtf8());
    }
    void TearDown() override
    {
        NativeClassFixture::TearDown();
        Util_SetMainWindow(nullptr);
        browla::SetCallback(nullptr);
        qunsetenv("LUMO_START_URL");
        bridge.reset();
        macos::Keychain::setShared(m_previousKeychain);
    }
    // The start page of the school, taking the road by itself.
    void takeRoad(const char* road)
    {
        startPage = std::make_unique<StartPage>(children, road, 100);
        startPage->registerOn(school);
    }

    std::unique_ptr<StartPage> startPage;
    std::unique_ptr<BridgeOriginConfig> bridge;
    CInterfaceCallbackImpl callback;
    std::shared_ptr<macos::MemoryKeychain> m_keychain = std::make_shared<macos::MemoryKeychain>();
    std::shared_ptr<macos::Keychain> m_previousKeychain;
};
