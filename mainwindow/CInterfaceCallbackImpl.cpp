/*
 * Turns the framework's C-string callbacks into log lines, saved settings, global flags and
 * signals of the main window. The strings are copied into Qt types before any work is handed on,
 * so the caller's buffers need to last only for the call. Entering a class, opening a tab and
 * leaving a class share one path: fetch the main window, return without effect if there is none,
 * then emit the window's signal by name.
 */
#include "CInterfaceCallbackImpl.h"

#include "AppGlobals.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "OrvaleWrapper.h"
#include "Util.h"
#include "reportLog.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {
// Null becomes a null QString, so callers need no check of their own.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

constexpr size_t kMaxPageLineBytes = 8192;

// A page's log text as one line of its own: line breaks escaped, at most kMaxPageLineBytes bytes of it kept.
QString pageLine(const char* s)
{
    if (!s)
        return QString();
    const size_t length = std::strlen(s);
    size_t kept = std::min(length, kMaxPageLineBytes);
    // UTF-8 continuation bytes have the form 10xxxxxx; while the first dropped byte is one, the
    // cut moves back. With 9000 bytes and a three-byte character starting at 8191, s[8192] is a
    // continuation byte, so kept becomes 8191 and the suffix reports 809 more bytes.
    while (kept < length && kept > 0 && (static_cast<unsigned char>(s[kept]) & 0xC0) == 0x80)
        --kept; // not inside a character
    QString line = QString::fromUtf8(s, static_cast<int>(kept));
    // Escaping comes after the cut, so the limit counts source bytes and the finished line may be
    // longer.
    line.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    if (kept < length)
        line += QStringLiteral(" ...(%1 more bytes)").arg(length - kept);
    return line;
}

// The main window's signals are emitted by name, on the calling thread; the window connects them queued.
QWidget* mainWindow()
{
    return Util_GetMainWindow();
}

// The name and argument types are matched at run time, so a mismatch with the window's signal
// still compiles but emits nothing. Arguments left at their default end the list.
void emitSignal(QWidget* w, const char* name, QGenericArgument a0 = QGenericArgument(),
    QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
    QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
    QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument())
{
    QMetaObject::invokeMethod(w, name, Qt::DirectConnection, a0, a1, a2, a3, a4, a5, a6);
}
} // namespace

void CInterfaceCallbackImpl::ReportQos(const char* eventId, const char* message)
{
    reportLog::qos(text(eventId), text(message));
}

void CInterfaceCallbackImpl::WriteLog(const char* t)
{
    CLocalLog::ShareInstance()->log(pageLine(t));
}

void CInterfaceCallbackImpl::IgnoredCallback() { }

void CInterfaceCallbackImpl::SetOrvaleConfig(const char* key, const char* value)
{
    // The facade works on GUI-thread objects: hand the pair over as copies.
    const QByteArray k(key ? key : "");
    const QByteArray v(value ? value : "");
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no thread to hand the pair to, so it is dropped.
    if (!app)
        return;
    // The application object as context makes the lambda run on its thread. The captured byte
    // arrays own the text, so the pointers passed on are valid for the duration of that call.
    QMetaObject::invokeMethod(
        app, [k, v] { OrvaleWrapper::setOrvaleConfig(k.constData(), v.constData()); }, Qt::QueuedConnection);
}

void CInterfaceCallbackImpl::EnableQMLEffects(bool enable)
{
    bool expected = true;
    // The exchange succeeds only while the flag is true, so this call can switch the effects off
    // but never on again: after one false, a later true changes nothing.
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
    const char* studentID, const char* authorization, const char* parentId, const char* token)
{
    QWidget* w = mainWindow();
    if (!w)
        return;
    reportLog::qos("app_ui_to_enter_web_class", QStringLiteral("url=%1").arg(text(url)));
    // Q_ARG keeps only a reference to its value, so the strings need a named home that lives until
    // the direct emission returns. Their order must match the signal's parameters.
    const QString v[7]
        = { text(url), text(type), text(classID), text(studentID), text(authorization), text(parentId), text(token) };
    emitSignal(w, "signal_ShowWebClassUI", Q_ARG(QString, v[0]), Q_ARG(QString, v[1]), Q_ARG(QString, v[2]),
        Q_ARG(QString, v[3]), Q_ARG(QString, v[4]), Q_ARG(QString, v[5]), Q_ARG(QString, v[6]));
}

// Works like EnterWebClass, but without a url and with the other six strings in the same order.
void CInterfaceCallbackImpl::EnterNAClass(const char* type, const char* classID, const char* studentID,
    const char* authorization, const char* parentId, const char* token)
{
    QWidget* w = mainWindow();
    if (!w)
        return;
    reportLog::qos("app_ui_to_enter_na_class", QString());
    const QString v[6]
        = { text(type), text(classID), text(studentID), text(authorization), text(parentId), text(token) };
    emitSignal(w, "signal_ShowNAClassUI", Q_ARG(QString, v[0]), Q_ARG(QString, v[1]), Q_ARG(QString, v[2]),
        Q_ARG(QString, v[3]), Q_ARG(QString, v[4]), Q_ARG(QString, v[5]));
}

void CInterfaceCallbackImpl::OpenNewTab(const char* url)
{
    QWidget* w = mainWindow();
    if (!w)
        return;
    reportLog::qos("app_onNewTab", text(url));
    const QString u = text(url);
    emitSignal(w, "signal_browserOnNewTab", Q_ARG(QString, u));
}

void CInterfaceCallbackImpl::ExitClass()
{
    QWidget* w = mainWindow();
    if (!w)
        return;
    emitSignal(w, "signal_exitClass");
}
