#include "CInterfaceCallbackImpl.h"

#include "AppGlobals.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "MainWindow.h"
#include "OrvaleWrapper.h"
#include "Util.h"
#include "reportLog.h"

#include <QCoreApplication>

namespace {
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

MainWindow* mainWindow()
{
    return qobject_cast<MainWindow*>(Util_GetMainWindow());
}
} // namespace

void CInterfaceCallbackImpl::ReportQos(const char* eventId, const char* message)
{
    reportLog::qos(text(eventId), text(message));
}

void CInterfaceCallbackImpl::WriteLog(const char* t)
{
    CLocalLog::ShareInstance()->log(text(t));
}

void CInterfaceCallbackImpl::IgnoredCallback() {}

void CInterfaceCallbackImpl::SetOrvaleConfig(const char* key, const char* value)
{
    // The facade works on GUI-thread objects: hand the pair over as copies.
    const QByteArray k(key ? key : "");
    const QByteArray v(value ? value : "");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [k, v] { OrvaleWrapper::setOrvaleConfig(k.constData(), v.constData()); }, Qt::QueuedConnection);
}

void CInterfaceCallbackImpl::EnableQMLEffects(bool enable)
{
    bool expected = true;
    g_enableQMLEffects.compare_exchange_strong(expected, enable);
}

void CInterfaceCallbackImpl::SetSliceCheckConfig(browla::SliceCheckConfig config, int deviceTimeout)
{
    g_enableSliceCheck.store(config);
    g_sliceCheckDeviceTimeout.store(deviceTimeout);
}

void CInterfaceCallbackImpl::SaveNetCacheQoe(const char* value)
{
    CLocalConfig::ShareInstance()->saveKeyValue(QStringLiteral("net_cache_qoe"), text(value));
}

void CInterfaceCallbackImpl::EnterWebClass(const char* url, const char* type, const char* classID,
                                           const char* studentID, const char* authorization, const char* parentId,
                                           const char* token)
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    reportLog::qos("app_ui_to_enter_web_class", QStringLiteral("url=%1").arg(text(url)));
    emit w->signal_ShowWebClassUI(text(url), text(type), text(classID), text(studentID), text(authorization),
                                  text(parentId), text(token));
}

void CInterfaceCallbackImpl::EnterNAClass(const char* type, const char* classID, const char* studentID,
                                          const char* authorization, const char* parentId, const char* token)
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    reportLog::qos("app_ui_to_enter_na_class", QString());
    emit w->signal_ShowNAClassUI(text(type), text(classID), text(studentID), text(authorization), text(parentId),
                                 text(token));
}

void CInterfaceCallbackImpl::OpenNewTab(const char* url)
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    reportLog::qos("app_onNewTab", text(url));
    emit w->signal_browserOnNewTab(text(url));
}

void CInterfaceCallbackImpl::ExitClass()
{
    MainWindow* w = mainWindow();
    if (!w)
        return;
    emit w->signal_exitClass();
}
