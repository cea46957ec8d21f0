/*
 * Gives the generic device list camera-specific names and registers it with Qt's meta-type system,
 * so that a QVariant can carry it.
 */
#pragma once
#include "CameraInfo.h"
#include "DeviceList.h"

#include <QMetaType>

// The cameras of one device report.
struct __tagCameraListInfo : public DeviceList<__tagCameraInfo>
{
    void AddCameraInfo(std::shared_ptr<__tagCameraInfo> camera) { add(std::move(camera)); }
    std::shared_ptr<__tagCameraInfo> findCameraInfo(const QString& name) const { return find(name); }
};
typedef __tagCameraListInfo CameraListInfo;
Q_DECLARE_METATYPE(CameraListInfo)
