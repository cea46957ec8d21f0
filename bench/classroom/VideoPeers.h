#pragma once
#include <QImage>

#include <cstdint>
#include <vector>

// The peers the classroom's video is measured against. The tight pass: one fused pass from an I420 frame to a
// picture of another size, written for AVX2: each source row converted once into a row kept in the cache, two rows
// mixed for each target row, the mix stretched across the line; the same arithmetic as the video widget, so the same
// pixels (the benches check it).
namespace videopeer {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr unsigned kBytes = kWidth * kHeight * 3 / 2;

// The simulated SDK's teacher picture (or the student's own, preview) at 320 x 240, I420.
std::vector<unsigned char> testPicture(bool preview = false);

// Whether this processor runs the tight pass (AVX2).
bool tightPassRuns();

class TightPass
{
public:
    // I420 of width x height (width a multiple of 16, height even) into out: an RGB32 picture of targetWidth x
    // targetHeight, each at least the source's, at stride bytes a line.
    void run(
        const unsigned char* yuv, int width, int height, uchar* out, int stride, int targetWidth, int targetHeight);
    void run(const unsigned char* yuv, int width, int height, QImage& target)
    {
        run(yuv, width, height, target.bits(), target.bytesPerLine(), target.width(), target.height());
    }

private:
    void prepare(int width, int height, int targetWidth, int targetHeight);
    // A source row converted into RGB32, kept while the next target rows need it.
    const uint32_t* sourceRow(const unsigned char* yuv, int row);
    void convertRow(const unsigned char* yuv, int row, uint32_t* line);

    int m_width = 0;
    int m_height = 0;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    std::vector<int> m_rows; // per target row: the source row above
    std::vector<int> m_below; // per target row: the weight of the row below, of 256
    std::vector<int> m_columns; // per target pixel: the source pixel on the left
    std::vector<int> m_weights; // per target pixel: the weight of the pixel on the right, of 256
    std::vector<int> m_groupBase; // per 8 target pixels: the first source pixel on their left
    std::vector<int32_t> m_left; // per 8 target pixels: 8 indexes of the left pixel from the base
    std::vector<int16_t> m_groupWeights; // per 8 target pixels: 32 weights (x 2) in the order of the unpacked pixels
    std::vector<int16_t> m_terms; // red, green, blue terms of one chroma row, per pixel
    int m_termsRow = -1;
    std::vector<uint32_t> m_converted[2]; // two source rows (by the row's parity), 8 pixels of padding
    int m_convertedRow[2] = { -1, -1 };
    std::vector<uint32_t> m_mixed; // the mix of two rows, 8 pixels of padding
};

} // namespace videopeer
