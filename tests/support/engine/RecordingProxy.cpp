/*
 * Each call that reaches the proxy is turned into one line of text and appended to a shared list,
 * in the order the calls were made. The overrides go through add(), after id(), fn() and
 * QString::fromUtf8() have turned their arguments into text, so nothing is carried out and no
 * pointer is kept. The object hands itself to OrvaleWrapper when it is built and passes null when
 * it is destroyed, so it has to outlive the code under test that calls it.
 */
#include "RecordingProxy.h"

#include "OrvaleWrapper.h"

namespace {

// Core ids are written in decimal, so startRoom(7, "{}") is kept as "startRoom(7,{})".
QString id(int coreId)
{
    return QString::number(coreId);
}

// A template, because the callback pointer types differ; only whether the pointer is null is
// recorded, not which function it is.
template <typename F> QString fn(F f)
{
    return f ? "set" : "null";
}

} // namespace

RecordingProxy::RecordingProxy()
{
    OrvaleWrapper::setProxyForTests(this);
}

RecordingProxy::~RecordingProxy()
{
    // Null is passed, not an earlier proxy, so nested recorders do not restore each other.
    OrvaleWrapper::setProxyForTests(nullptr);
}

QStringList RecordingProxy::named(const QString& name) const
{
    QStringList out;
    for (const QString& call : calls) {
        // The bracket belongs to the match: "stop" does not find "stopRoom(1)", while "stopRoom"
        // does.
        if (call.startsWith(name + "("))
            out << call;
    }
    return out;
}

void RecordingProxy::initCore(int coreId, int type, const char* opt)
{
    add("initCore", id(coreId) + "," + QString::number(type) + "," + QString::fromUtf8(opt));
}

void RecordingProxy::setCloudConfig(const char* key, const char* value)
{
    // The one entry of the form "key=value"; it carries no core id.
    add("setCloudConfig", QString::fromUtf8(key) + "=" + QString::fromUtf8(value));
}

void RecordingProxy::destroyCore(int coreId)
{
    add("destroyCore", id(coreId));
}

void RecordingProxy::startRoom(int coreId, const char* opt)
{
    add("startRoom", id(coreId) + "," + QString::fromUtf8(opt));
}

void RecordingProxy::stopRoom(int coreId)
{
    add("stopRoom", id(coreId));
}

void RecordingProxy::setCameraCtrl(int coreId, const char* opt)
{
    add("setCameraCtrl", id(coreId) + "," + QString::fromUtf8(opt));
}

void RecordingProxy::setMicphoneCtrl(int coreId, const char* opt)
{
    add("setMicphoneCtrl", id(coreId) + "," + QString::fromUtf8(opt));
}

void RecordingProxy::sendSignalMessage(int coreId, const char* data)
{
    add("sendSignalMessage", id(coreId) + "," + QString::fromUtf8(data));
}

void RecordingProxy::registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    add("registerSignalCommonCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    add("registerNetworkCommonCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    add("registerLogCommonCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    add("registerCoreCommonCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb)
{
    add("registerAudioDataCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb)
{
    add("registerVideoDataCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    add("registerDeviceCommonCallBack", id(coreId) + "," + fn(cb));
}

void RecordingProxy::registerCrashCallback(CrashCallBack cb)
{
    add("registerCrashCallback", fn(cb));
}
