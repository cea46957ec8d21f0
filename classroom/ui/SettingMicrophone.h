#pragma once
#include "DeviceBase.h"
#include "MicListInfo.h"

#include <QWidget>

class CustomCombox;
class QLabel;

// The device settings' microphone page: the list of microphones; choosing one opens nothing.
class SettingMicrophone : public QWidget
{
    Q_OBJECT
public:
    explicit SettingMicrophone(QWidget* parent = nullptr);

    void setCurrentId(const DeviceBase& device) { m_current = device; }
    void curDevice(DeviceBase& device) const { device = m_current; }
    void RefreshMicroPhoneList(const MicListInfo& list);

    CustomCombox* microPhoneList() const { return m_list; }

public slots:
    void slot_curDeviceChanged(const DeviceBase& device);

private:
    CustomCombox* m_list;
    DeviceBase m_current;
};
