/*
 * Converts an I420 frame to RGB32 and scales it up bilinearly in one walk down the target rows.
 * When a size changes, run has prepare tabulate the source position and the neighbour's weight for
 * each target row and column. For each target row, sourceRow then supplies one or two converted
 * rows, which are mixed vertically and stretched across in groups of eight pixels, with mixPixel
 * finishing the line. The row and chroma caches hold for a single frame, so run clears them at its
 * start.
 */
#include "VideoPeers.h"

#include "orvale/OrvaleTestPicture.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#define TIGHT __attribute__((target("avx2")))

namespace videopeer {

namespace {

// The colour terms in 1/2^20, floored as the decimal coefficients floor (the widget's arithmetic).
constexpr int kShift = 20;
constexpr int kRedV = 1437288;
constexpr int kGreenV = 731907;
constexpr int kGreenU = 737280;
constexpr int kBlueU = 1816601;

// A position in 1/65536 as the source pixel on the left (or above) and the next one's weight in 1/256; at the edges
// the edge pixel alone.
struct Position
{
    // A negative position, left of the first pixel's centre, clamps to pixel 0 with weight 0;
    // 98304 is pixel 1 with weight 128. A weight above 0 therefore guarantees that pixel + 1
    // exists.
    Position(int fixed, int sourceSize)
        : pixel(std::clamp(fixed >> 16, 0, sourceSize - 1))
        , weight(fixed >= 0 && (fixed >> 16) < sourceSize - 1 ? (fixed & 0xffff) >> 8 : 0)
    { }
    int pixel;
    int weight;
};

// a + floor((b - a) w / 256) per channel, which is (a (256 - w) + b w) / 256 floored: 16-bit lanes, w doubled.
TIGHT inline __m256i mix16(__m256i a, __m256i b, __m256i doubledWeight)
{
    // The difference times 128 is at most 32640 either way, so it still fits a signed lane. With a
    // = 20, b = 10 and w = 100, the high half of -1280 * 200 is -4, giving 16.
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), doubledWeight));
}

// Eight RGB32 pixels of a and b mixed channel by channel.
TIGHT inline __m256i mixPixels(__m256i a, __m256i b, __m256i weightsLow, __m256i weightsHigh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = mix16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), weightsLow);
    const __m256i high = mix16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), weightsHigh);
    // Unpack and pack both work within 128-bit halves, so the pixels return to their order without
    // a permute; only the weights must follow the unpacked order.
    return _mm256_packus_epi16(low, high);
}

// Each 32-bit lane's low 16 bits in both halves.
TIGHT inline __m256i twice(__m256i t, __m256i low)
{
    // Without the mask, the sign bits of a negative term would overwrite the copy in the upper
    // half.
    return _mm256_or_si256(_mm256_and_si256(t, low), _mm256_slli_epi32(t, 16));
}

TIGHT inline __m256i load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

uint32_t mixPixel(uint32_t a, uint32_t b, int w)
{
    uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) {
        const uint32_t x = (a >> c) & 0xffu;
        const uint32_t y = (b >> c) & 0xffu;
        // Floors as mix16 does, so the last pixels of a line follow the same rule as the grouped
        // ones. Weight 0 returns a unchanged.
        out |= ((x * uint32_t(256 - w) + y * uint32_t(w)) >> 8) << c;
    }
    return out;
}

} // namespace

std::vector<unsigned char> testPicture(bool preview)
{
    std::vector<unsigned char> yuv(kBytes);
    orvale::fillTestPicture(
        yuv.data(), kWidth, kHeight, 7, preview ? orvale::PictureKind::Camera : orvale::PictureKind::Remote);
    return yuv;
}

// To be checked before run: the TIGHT functions execute AVX2 instructions without testing for
// them.
bool tightPassRuns()
{
    return __builtin_cpu_supports("avx2");
}

void TightPass::prepare(int width, int height, int targetWidth, int targetHeight)
{
    m_width = width;
    m_height = height;
    m_targetWidth = targetWidth;
    m_targetHeight = targetHeight;
    m_termsRow = -1;
    m_convertedRow[0] = m_convertedRow[1] = -1;
    m_terms.assign(size_t(width) * 3, 0);
    for (auto& row : m_converted)
        row.assign(size_t(width) + 8, 0);
    m_mixed.assign(size_t(width) + 8, 0);
    // Positions stepped as the raster engine steps them: pixel centres onto pixel centres.
    const double across = 1.0 / (double(targetWidth) / width);
    const int step = int(across * 65536);
    // For 320 to 321 pixels, step is 65331 and first is 32665 - 32768 = -103: target pixel 0 is
    // source pixel 0 alone, and pixel 1, at 65228, is still source pixel 0 with weight 254 for the
    // next.
    const int first = int(0.5 * across * 65536) - 32768;
    m_columns.resize(size_t(targetWidth));
    m_weights.resize(size_t(targetWidth));
    for (int x = 0; x < targetWidth; ++x) {
        const Position p(first + x * step, width);
        m_columns[size_t(x)] = p.pixel;
        m_weights[size_t(x)] = p.weight;
    }
    const double down = 1.0 / (double(targetHeight) / height);
    m_rows.resize(size_t(targetHeight));
    m_below.resize(size_t(targetHeight));
    for (int y = 0; y < targetHeight; ++y) {
        // Rows are computed afresh from y, while columns add up a truncated step. The two
        // roundings give different weights, so sharing one formula would change pixels.
        const Position p(int((y + 0.5) * down * 65536) - 32768, height);
        m_rows[size_t(y)] = p.pixel;
        m_below[size_t(y)] = p.weight;
    }
    // Groups of 8 target pixels: their left pixels lie among 8 from the first one's, their right ones among the 8
    // after (a scale up steps at most one pixel a target pixel).
    const int groups = targetWidth / 8;
    m_groupBase.resize(size_t(groups));
    m_left.assign(size_t(groups) * 8, 0);
    m_groupWeights.assign(size_t(groups) * 32, 0);
    for (int g = 0; g < groups; ++g) {
        const int base = m_columns[size_t(g) * 8];
        m_groupBase[size_t(g)] = base;
        for (int i = 0; i < 8; ++i) {
            const int x = g * 8 + i;
            // The permute in run uses only the low three bits of an index, so offsets must stay
            // within 0 to 7. They do while the target is at least as wide as the source, since
            // seven steps then advance at most seven pixels.
            m_left[size_t(x)] = m_columns[size_t(x)] - base;
            // Unpacked, a 256-bit line holds pixels 0, 1, 4, 5 (low half) or 2, 3, 6, 7 (high half).
            const int half = (i / 2) % 2;
            // Pixel 6, for example, has half 1 and slot 2, so its four channel weights start at 16
            // + 8 = 24 within the group's 32.
            const int slot = (i / 4) * 2 + i % 2;
            for (int c = 0; c < 4; ++c)
                m_groupWeights[size_t(g) * 32 + size_t(half) * 16 + size_t(slot) * 4 + size_t(c)]
                    = int16_t(m_weights[size_t(x)] * 2);
        }
    }
}

TIGHT const uint32_t* TightPass::sourceRow(const unsigned char* yuv, int row)
{
    std::vector<uint32_t>& out = m_converted[row & 1];
    // Rows r and r + 1 differ in parity, so fetching the second leaves the pointer to the first
    // valid; a row of the same parity overwrites it. The key is the row number alone and says
    // nothing about which frame was converted.
    if (m_convertedRow[row & 1] != row) {
        m_convertedRow[row & 1] = row;
        convertRow(yuv, row, out.data());
        std::fill(out.begin() + m_width, out.end(), out[size_t(m_width) - 1]);
    }
    return out.data();
}

TIGHT void TightPass::convertRow(const unsigned char* yuv, int row, uint32_t* line)
{
    const int width = m_width;
    const int chromaWidth = width / 2;
    int16_t* red = m_terms.data();
    int16_t* green = red + width;
    int16_t* blue = green + width;
    if (m_termsRow != row / 2) {
        // The chroma terms of a row pair, eight samples (sixteen pixels) a step, each term doubled into two lanes.
        m_termsRow = row / 2;
        const unsigned char* u = yuv + width * m_height + (row / 2) * chromaWidth;
        const unsigned char* v = yuv + width * m_height + (width * m_height) / 4 + (row / 2) * chromaWidth;
        const __m256i half = _mm256_set1_epi32(128);
        const __m256i low = _mm256_set1_epi32(0xffff);
        for (int col = 0; col < chromaWidth; col += 8) {
            const __m256i cu = _mm256_sub_epi32(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + col))), half);
            const __m256i cv = _mm256_sub_epi32(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + col))), half);
            const __m256i r = _mm256_srai_epi32(_mm256_mullo_epi32(cv, _mm256_set1_epi32(kRedV)), kShift);
            // Negated before the shift, so that the floor applies to the negative term: with cu =
            // cv = 1 the sum is about 1.4 and the term becomes -2, where negating afterwards would
            // give -1.
            const __m256i g = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_setzero_si256(),
                                                    _mm256_add_epi32(_mm256_mullo_epi32(cv, _mm256_set1_epi32(kGreenV)),
                                                        _mm256_mullo_epi32(cu, _mm256_set1_epi32(kGreenU)))),
                kShift);
            const __m256i b = _mm256_srai_epi32(_mm256_mullo_epi32(cu, _mm256_set1_epi32(kBlueU)), kShift);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + 2 * col), twice(r, low));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + 2 * col), twice(g, low));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + 2 * col), twice(b, low));
        }
    }
    // Sixteen pixels a step; the saturating packs are the clamp.
    const unsigned char* luma = yuv + row * width;
    const __m256i opaque = _mm256_set1_epi16(255);
    // A width that is not a multiple of 16 would make the last step read and write past the row.
    for (int col = 0; col < width; col += 16) {
        const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + col)));
        const __m256i br
            = _mm256_packus_epi16(_mm256_add_epi16(y, load(blue + col)), _mm256_add_epi16(y, load(red + col)));
        const __m256i ga = _mm256_packus_epi16(_mm256_add_epi16(y, load(green + col)), opaque);
        // Interleaving bytes and then 16-bit pairs yields blue, green, red, alpha in memory, which
        // is RGB32 on a little-endian processor. The halves are still out of order until the
        // permutes below.
        const __m256i bg = _mm256_unpacklo_epi8(br, ga);
        const __m256i ra = _mm256_unpackhi_epi8(br, ga);
        const __m256i first = _mm256_unpacklo_epi16(bg, ra); // pixels 0-3 and 8-11
        const __m256i second = _mm256_unpackhi_epi16(bg, ra); // pixels 4-7 and 12-15
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + col), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + col + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
}

TIGHT void TightPass::run(
    const unsigned char* yuv, int width, int height, uchar* out, int stride, int targetWidth, int targetHeight)
{
    if (width != m_width || height != m_height || targetWidth != m_targetWidth || targetHeight != m_targetHeight)
        prepare(width, height, targetWidth, targetHeight);
    // Cleared even when the sizes are unchanged, because the same buffer address may now hold
    // another frame.
    m_termsRow = -1;
    m_convertedRow[0] = m_convertedRow[1] = -1;
    if (targetWidth == width && targetHeight == height) {
        // The sizes agree: the conversion alone, straight into the target.
        for (int y = 0; y < height; ++y)
            convertRow(yuv, y, reinterpret_cast<uint32_t*>(out + ptrdiff_t(y) * stride));
        return;
    }
    const int groups = targetWidth / 8;
    for (int y = 0; y < targetHeight; ++y) {
        const int row = m_rows[size_t(y)];
        const int below = m_below[size_t(y)];
        const uint32_t* line = sourceRow(yuv, row);
        if (below) {
            // Row + 1 exists here, because Position gives the last source row weight 0.
            const uint32_t* next = sourceRow(yuv, row + 1);
            const __m256i weight = _mm256_set1_epi16(static_cast<short>(below * 2));
            uint32_t* mixed = m_mixed.data();
            for (int col = 0; col < width; col += 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + col),
                    mixPixels(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + col)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next + col)), weight, weight));
            }
            // A group may start at the last source pixel, and its load for the right pixels then
            // reaches index width + 7, so the mixed row needs the same padding as a converted one.
            std::fill(mixed + width, mixed + width + 8, mixed[width - 1]);
            line = mixed;
        }
        auto* target = reinterpret_cast<uint32_t*>(out + ptrdiff_t(y) * stride);
        for (int g = 0; g < groups; ++g) {
            const int base = m_groupBase[size_t(g)];
            const __m256i index = load(m_left.data() + g * 8);
            const __m256i left = _mm256_permutevar8x32_epi32(load(line + base), index);
            const __m256i right = _mm256_permutevar8x32_epi32(load(line + base + 1), index);
            const int16_t* w = m_groupWeights.data() + g * 32;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + g * 8),
                mixPixels(left, right, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16))));
        }
        // The remainder when the width is no multiple of 8: 371 pixels make 46 groups and leave 3.
        // Index + 1 can reach the first padding pixel, which then has weight 0.
        for (int x = groups * 8; x < targetWidth; ++x)
            target[x] = mixPixel(line[m_columns[size_t(x)]], line[m_columns[size_t(x)] + 1], m_weights[size_t(x)]);
    }
}

} // namespace videopeer
