#pragma once
#include <QMetaType>
#include <QString>

// A device's identity as the classroom shows it: display name first, then device id.
// Device lists are matched by display name only.
struct __tagDeviceBase
{
    QString name;
    QString id;
};
typedef __tagDeviceBase DeviceBase;
Q_DECLARE_METATYPE(DeviceBase)
