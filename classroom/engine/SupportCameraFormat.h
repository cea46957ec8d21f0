#pragma once
#include <QString>

// One picture format a camera supports, as the engine reports it.
struct __tagSupportCameraFormat
{
    int width = 0;
    int height = 0;
    float minFrameRate = 0.0f;
    float maxFrameRate = 0.0f;
    QString subtype;

    // True when all five fields are equal; a NaN frame rate is never equal.
    bool IsEqual(const __tagSupportCameraFormat& other) const;
};
