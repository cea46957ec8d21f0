#pragma once
#include "DeviceBase.h"
#include "SupportCameraFormat.h"

#include <map>
#include <memory>

// One camera: its identity and its formats, grouped by subtype and kept in insertion order within one subtype.
struct __tagCameraInfo : public __tagDeviceBase
{
    std::multimap<QString, std::shared_ptr<__tagSupportCameraFormat>> formats;

    // False for a null format or an empty subtype; a format equal to a stored one is dropped but still counts.
    bool AddSupportCameraFormat(std::shared_ptr<__tagSupportCameraFormat> format);
    bool HasSupportCameraFormat(std::shared_ptr<__tagSupportCameraFormat> format) const;
    void Clear() { formats.clear(); }
};
