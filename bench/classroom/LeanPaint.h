#pragma once
#include <QImage>

#include <vector>

// The lean paint the classroom's video is measured against: an 8-bit fixed-point I420 to RGB32 conversion into a
// picture that is already there, then one smooth drawImage stretched over the target. No rounded corners.
namespace leanpaint {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr unsigned kBytes = kWidth * kHeight * 3 / 2;

// The simulated SDK's teacher picture at 320 x 240, I420.
std::vector<unsigned char> testPicture();

// Converts kWidth x kHeight I420 into rgb (RGB32 of that size).
void convert(const unsigned char* yuv, QImage& rgb);

// convert, then rgb drawn smoothly over the whole of target.
void paint(const unsigned char* yuv, QImage& rgb, QImage& target);

} // namespace leanpaint
