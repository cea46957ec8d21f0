#pragma once
#include "IOrvaleProxy.h"

#include <QString>
#include <QStringList>

// A parent side that only records: every call as one text, "name(arguments)"; callbacks as "set" or "null".
class RecordingProxy : public IOrvaleProxy
{
public:
    RecordingProxy();
    ~RecordingProxy() override;

    // What hasInstance() answers. It has no effect on recording: calls are listed whether it is
    // true or false.
    bool exists = false;
    QStringList calls;
    // The calls of one name, in order.
    QStringList named(const QString& name) const;

    // Not recorded, so asking for the instance leaves the list of calls unchanged.
    bool hasInstance() override { return exists; }
    void initCore(int coreId, int type, const char* opt) override;
    void setCloudConfig(const char* key, const char* value) override;
    void destroyCore(int coreId) override;
    void startRoom(int coreId, const char* opt) override;
    void stopRoom(int coreId) override;
    void setCameraCtrl(int coreId, const char* opt) override;
    void setMicphoneCtrl(int coreId, const char* opt) override;
    void sendSignalMessage(int coreId, const char* data) override;
    void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb) override;
    void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb) override;
    void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerCrashCallback(CrashCallBack cb) override;

private:
    // The bracket must follow the name directly, as named() searches for exactly that. Arguments
    // are not escaped, so a comma inside a JSON text looks like a separator.
    void add(const QString& name, const QString& args) { calls << name + "(" + args + ")"; }
};
