/*
 * Compares two formats field by field; frame rates must match exactly, without tolerance.
 */
#include "SupportCameraFormat.h"

bool __tagSupportCameraFormat::IsEqual(const __tagSupportCameraFormat& other) const
{
    return width == other.width && height == other.height && minFrameRate == other.minFrameRate
        && maxFrameRate == other.maxFrameRate && subtype == other.subtype;
}
