#pragma once
#include <cstddef>
#include <cstdint>

// One video frame as it lies in a shared-memory segment: two texts, four integers in the machine's byte order
// and room for one 320 x 240 I420 picture.
struct OrvaleFrameRecord
{
    static constexpr int kTextSize = 128;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr unsigned kPixelBytes = kWidth * kHeight * 3 / 2; // 115200
    // The outside vendor's line delivers RGB frames of these sides, which fill the pixel area exactly.
    static constexpr int kRgbWidth = 240;
    static constexpr int kRgbHeight = 160;
    static_assert(kRgbWidth * kRgbHeight * 3 == kPixelBytes, "an RGB frame fills the record");

    char type[kTextSize];
    char second[kTextSize];
    uint32_t size;
    int32_t width;
    int32_t height;
    int32_t last;
    unsigned char pixels[kPixelBytes];
};

// The fields before the picture, copied out of the segment in one go so that each is read once.
struct OrvaleFrameHeader
{
    char type[OrvaleFrameRecord::kTextSize];
    char second[OrvaleFrameRecord::kTextSize];
    uint32_t size;
    int32_t width;
    int32_t height;
    int32_t last;
};

constexpr int kOrvaleFrameRecordSize = 115472;
static_assert(sizeof(OrvaleFrameRecord) == kOrvaleFrameRecordSize, "frame record layout");
static_assert(
    offsetof(OrvaleFrameRecord, size) == 256 && offsetof(OrvaleFrameRecord, pixels) == 272, "frame record offsets");
static_assert(sizeof(OrvaleFrameHeader) == offsetof(OrvaleFrameRecord, pixels), "frame header layout");
