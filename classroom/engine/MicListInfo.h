/*
 * Gives the generic device list microphone-specific names and declares its alias to Qt's meta-type
 * system, so a list fits into a QVariant.
 */
#pragma once
#include "DeviceList.h"
#include "MicInfo.h"

#include <QMetaType>

// The microphones of one device report.
struct __tagMicListInfo : public DeviceList<__tagMicInfo>
{
    void AddMicInfo(std::shared_ptr<__tagMicInfo> mic) { add(std::move(mic)); }
    std::shared_ptr<__tagMicInfo> findMicInfo(const QString& name) const { return find(name); }
};
typedef __tagMicListInfo MicListInfo;
Q_DECLARE_METATYPE(MicListInfo)
