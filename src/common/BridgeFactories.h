#pragma once

#include "IAbilityManager.h"
#include "IQuentaHandler.h"

#include <functional>
#include <memory>

// Where the bridge gets the parts that libraries above it build: a frame's ability manager and a handler's
// Quenta handler. The program's entry installs both before the engine runs; without them a frame has no
// manager and Quenta names are passed on.
class BridgeFactories
{
public:
    using AbilityManagerFactory = std::function<CefRefPtr<ability::IAbilityManager>()>;
    using QuentaHandlerFactory = std::function<std::unique_ptr<IQuentaHandler>()>;

    static void setAbilityManagerFactory(AbilityManagerFactory factory);
    static void setQuentaHandlerFactory(QuentaHandlerFactory factory);
    static CefRefPtr<ability::IAbilityManager> createAbilityManager();
    static std::unique_ptr<IQuentaHandler> createQuentaHandler();
};
