/*
 * Stores a camera's formats in a multimap keyed by subtype, comparing a new one through IsEqual
 * before inserting it.
 */
#include "CameraInfo.h"

bool __tagCameraInfo::AddSupportCameraFormat(std::shared_ptr<__tagSupportCameraFormat> format)
{
    if (!format || format->subtype.isEmpty())
        return false;
    if (!HasSupportCameraFormat(format))
        formats.emplace(format->subtype, format);
    return true;
}

bool __tagCameraInfo::HasSupportCameraFormat(std::shared_ptr<__tagSupportCameraFormat> format) const
{
    if (!format || format->subtype.isEmpty())
        return false;
    // Only formats of the same subtype are compared; an unknown subtype gives an empty range and
    // so false.
    auto range = formats.equal_range(format->subtype);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second && it->second->IsEqual(*format))
            return true;
    }
    return false;
}
