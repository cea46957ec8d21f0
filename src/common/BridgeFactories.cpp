/*
 * Keeps two process-wide factories, which the setters replace and the create calls run, giving
 * null while none is installed. No lock guards them, so setting one while another thread creates
 * would be a data race.
 */
#include "BridgeFactories.h"

namespace {
// Set once by the entry before any renderer thread exists.
BridgeFactories::AbilityManagerFactory g_abilityManagers;
BridgeFactories::QuentaHandlerFactory g_quentaHandlers;
} // namespace

void BridgeFactories::setAbilityManagerFactory(AbilityManagerFactory factory)
{
    g_abilityManagers = std::move(factory);
}

void BridgeFactories::setQuentaHandlerFactory(QuentaHandlerFactory factory)
{
    g_quentaHandlers = std::move(factory);
}

CefRefPtr<ability::IAbilityManager> BridgeFactories::createAbilityManager()
{
    return g_abilityManagers ? g_abilityManagers() : nullptr;
}

std::unique_ptr<IQuentaHandler> BridgeFactories::createQuentaHandler()
{
    return g_quentaHandlers ? g_quentaHandlers() : nullptr;
}
