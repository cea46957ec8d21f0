#pragma once
#include "NaClassType.h"
#include "PPTData.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <atomic>

class IOrvaleProxy;
class QObject;

// The facade's process-wide state (GUI thread only, except the core id, which is atomic).
struct OrvaleWrapperState
{
    static OrvaleWrapperState& get();

    std::atomic<int> coreId { 123 };
    NaClassType classType = NA_CLASS_TYPE_DBY;
    int roomType = 0;
    // Not owned; a receiver destroyed without UnRegisteCallBack reads as none.
    QPointer<QObject> receiver;
    bool localCameraOpen = false;
    bool settingCameraOpen = false;
    bool localMicOpen = false;
    bool settingMicOpen = false;
    PPTData slide;
    QMap<int, QString> roleToUser;
    IOrvaleProxy* testProxy = nullptr;
    // Once-per-process reports of the media callbacks.
    bool videoReported = false;
    bool audioReported = false;
};
