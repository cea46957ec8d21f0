#include "ClassVideoWidget.h"

#include "CLocalLog.h"
#include "FrameBuffers.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScopedValueRollback>
#include <QtMath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LUMO_AVX2 1
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The colour coefficients in 1/2^20: for every chroma byte (and pair of them for green) the term floors to the
// same whole number as the exact decimal coefficient would. With Y a whole number, floor(Y + x) is Y + floor(x),
// and a value below zero ends at 0 whether truncated or floored.
constexpr int kShift = 20;
constexpr int kRedV = 1437288; // 1.370705
constexpr int kGreenV = 731907; // 0.698001
constexpr int kGreenU = 737280; // 0.703125
constexpr int kBlueU = 1816601; // 1.732446

inline int16_t clamp16(int16_t v)
{
    return std::min<int16_t>(std::max<int16_t>(v, 0), 255);
}

// A position across an axis of the up-scale: the source pixel on the left (or above) and the weight of the next,
// in 1/256, with pixel centres mapped onto pixel centres and the edges held.
inline int sourcePosition(int fixed, int sourceSize, int& weight)
{
    int first = fixed >> 16;
    weight = (fixed & 0xffff) >> 8;
    if (first < 0 || first >= sourceSize - 1) {
        first = first < 0 ? 0 : sourceSize - 1;
        weight = 0;
    }
    return first;
}

// x * a / 255 per channel, rounded as the raster engine rounds it.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

#ifdef LUMO_AVX2
// The same steps as the SSE2 ones below, sixteen pixels (eight chroma samples) a step, where the processor has AVX2.
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The chroma terms of a row pair for the columns from 0 in steps of 16 pixels; returns the chroma samples done.
__attribute__((target("avx2"))) int chromaTermsAvx2(
    const unsigned char* u, const unsigned char* v, int chromaWidth, int16_t* red, int16_t* green, int16_t* blue)
{
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i low = _mm256_set1_epi32(0xffff);
    int col = 0;
    for (; col + 8 <= chromaWidth; col += 8) {
        const __m256i cu
            = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + col))), half);
        const __m256i cv
            = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + col))), half);
        const __m256i r = _mm256_srai_epi32(_mm256_mullo_epi32(cv, _mm256_set1_epi32(kRedV)), kShift);
        const __m256i g = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_setzero_si256(),
                                                _mm256_add_epi32(_mm256_mullo_epi32(cv, _mm256_set1_epi32(kGreenV)),
                                                    _mm256_mullo_epi32(cu, _mm256_set1_epi32(kGreenU)))),
            kShift);
        const __m256i b = _mm256_srai_epi32(_mm256_mullo_epi32(cu, _mm256_set1_epi32(kBlueU)), kShift);
        // Each term into the two 16-bit lanes of its two pixels.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + 2 * col),
            _mm256_or_si256(_mm256_and_si256(r, low), _mm256_slli_epi32(r, 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + 2 * col),
            _mm256_or_si256(_mm256_and_si256(g, low), _mm256_slli_epi32(g, 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + 2 * col),
            _mm256_or_si256(_mm256_and_si256(b, low), _mm256_slli_epi32(b, 16)));
    }
    return col;
}

// One row of pixels from its luma and the terms; returns the pixels done.
__attribute__((target("avx2"))) int pixelsAvx2(
    const unsigned char* luma, const int16_t* red, const int16_t* green, const int16_t* blue, int width, quint32* line)
{
    const __m256i opaque = _mm256_set1_epi16(255);
    int col = 0;
    for (; col + 16 <= width; col += 16) {
        const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + col)));
        const auto term = [col](const int16_t* t) __attribute__((target("avx2")))
        {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + col));
        };
        // Per 128-bit half: blue then red, green then alpha, packed with the clamp to bytes.
        const __m256i br = _mm256_packus_epi16(_mm256_add_epi16(y, term(blue)), _mm256_add_epi16(y, term(red)));
        const __m256i ga = _mm256_packus_epi16(_mm256_add_epi16(y, term(green)), opaque);
        const __m256i bg = _mm256_unpacklo_epi8(br, ga);
        const __m256i ra = _mm256_unpackhi_epi8(br, ga);
        const __m256i first = _mm256_unpacklo_epi16(bg, ra); // pixels 0-3 and 8-11
        const __m256i second = _mm256_unpackhi_epi16(bg, ra); // pixels 4-7 and 12-15
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + col), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + col + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return col;
}

// a + floor((b - a) w / 256) in each 16-bit lane, which is (a (256 - w) + b w) / 256 floored; w doubled.
__attribute__((target("avx2"))) inline __m256i mixLanes(__m256i a, __m256i b, __m256i doubledWeight)
{
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), doubledWeight));
}

// Eight RGB32 pixels of a and b mixed channel by channel (weights of the pixels 0, 1, 4, 5 and of 2, 3, 6, 7).
__attribute__((target("avx2"))) inline __m256i mixEight(__m256i a, __m256i b, __m256i weightsLow, __m256i weightsHigh)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(mixLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), weightsLow),
        mixLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), weightsHigh));
}

// One target line: two source rows mixed (below: the lower one's weight), then stretched across the line; written
// to out and, when there is one, to copy too.
__attribute__((target("avx2"))) void scaleLineAvx2(const uint32_t* top, const uint32_t* bottom, int below, int sw,
    uint32_t* line, const int* columns, const int32_t* left, const int16_t* weights, const uint16_t* pairWeights,
    int tw, uint32_t* out, uint32_t* copy)
{
    const __m256i vertical = _mm256_set1_epi16(static_cast<short>(below * 2));
    int col = 0;
    for (; col + 8 <= sw; col += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + col));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + col));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + col), mixEight(t, b, vertical, vertical));
    }
    for (; col < sw; ++col) {
        uint32_t pixel = 0;
        for (int c = 0; c < 32; c += 8)
            pixel
                |= ((((top[col] >> c) & 0xffu) * uint32_t(256 - below) + ((bottom[col] >> c) & 0xffu) * uint32_t(below))
                       >> 8)
                << c;
        line[col] = pixel;
    }
    std::fill(line + sw, line + sw + 9, line[sw - 1]);
    int x = 0;
    for (; x + 8 <= tw; x += 8) {
        // A scale up steps at most a pixel a target pixel: the left pixels lie among 8 from the first one's.
        const int base = columns[x];
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + x));
        const __m256i l
            = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + base)), index);
        const __m256i r
            = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + base + 1)), index);
        const int16_t* w = weights + x * 4;
        const __m256i mixed = mixEight(l, r, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), mixed);
        if (copy)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + x), mixed);
    }
    for (; x < tw; ++x) {
        const uint32_t a = line[columns[x]];
        const uint32_t b = line[columns[x] + 1];
        const uint32_t wl = pairWeights[x * 8];
        const uint32_t wr = pairWeights[x * 8 + 4];
        uint32_t pixel = 0;
        for (int c = 0; c < 32; c += 8)
            pixel |= ((((a >> c) & 0xffu) * wl + ((b >> c) & 0xffu) * wr) >> 8) << c;
        out[x] = pixel;
        if (copy)
            copy[x] = pixel;
    }
}
#endif

} // namespace

ClassVideoWidget::ClassVideoWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    watchAncestors();
}

ClassVideoWidget::~ClassVideoWidget()
{
    releaseFrame();
}

bool ClassVideoWidget::frameFits(int width, int height, unsigned size, int bytesPerPixelTimes2)
{
    if (width <= 0 || height <= 0 || width % 4 != 0 || height % 2 != 0)
        return false;
    const qint64 needed = static_cast<qint64>(width) * height * bytesPerPixelTimes2 / 2;
    return needed <= static_cast<qint64>(size);
}

void ClassVideoWidget::releaseFrame()
{
    FrameBuffers::give(m_yuv ? m_yuv : m_rgb, m_bufferBytes);
    m_yuv = nullptr;
    m_rgb = nullptr;
    m_bufferBytes = 0;
}

bool ClassVideoWidget::accept(char*& data, int width, int height, unsigned size, int bytesPerPixelTimes2)
{
    char* taken = data;
    data = nullptr;
    if (!taken)
        return false;
    if (!frameFits(width, height, size, bytesPerPixelTimes2)) {
        FrameBuffers::give(taken, size);
        if (m_refused++ == 0)
            CLocalLog::ShareInstance()->log("ClassVideoWidget: frame refused: %dx%d, %u bytes", width, height, size);
        return false;
    }
    releaseFrame();
    m_width = width;
    m_height = height;
    m_bufferBytes = size;
    (bytesPerPixelTimes2 == 3 ? m_yuv : m_rgb) = taken;
    m_pictureStale = true;
    m_renderedStale = true;
    update();
    return true;
}

void ClassVideoWidget::DisplayVideoFrameYUV(char*& data, int width, int height, unsigned size)
{
    accept(data, width, height, size, 3);
}

void ClassVideoWidget::DisplayVideoFrameRGB(char*& data, int width, int height, unsigned size)
{
    accept(data, width, height, size, 6);
}

void ClassVideoWidget::DisplayVideoFrame(NaClassType line, char*& data, int width, int height, unsigned size)
{
    if (line == NA_CLASS_TYPE_OWN)
        DisplayVideoFrameYUV(data, width, height, size);
    else
        DisplayVideoFrameRGB(data, width, height, size);
}

void ClassVideoWidget::ClearVideoFrame()
{
    releaseFrame();
    m_width = 0;
    m_height = 0;
    m_pictureStale = false;
    m_renderedStale = true;
}

void ClassVideoWidget::setBorderRound(QSize round)
{
    m_round = round;
    m_mask = QImage();
    m_cornersStale = true;
    backdropChanged();
}

int ClassVideoWidget::cornerHeight() const
{
    const int rx = qMin(m_round.width(), 100);
    const int ry = qMin(m_round.height(), 100);
    if (rx <= 0 || ry <= 0)
        return 0;
    return qMin(qCeil(height() * ry / 200.0) + 1, height() / 2);
}

int ClassVideoWidget::cornerWidth() const
{
    return cornerHeight() > 0 ? qMin(qCeil(width() * qMin(m_round.width(), 100) / 200.0) + 1, width() / 2) : 0;
}

std::array<QRect, 4> ClassVideoWidget::cornerSquares() const
{
    const int cw = cornerWidth();
    const int ch = cornerHeight();
    if (cw <= 0 || ch <= 0)
        return {};
    return { QRect(0, 0, cw, ch), QRect(width() - cw, 0, cw, ch), QRect(0, height() - ch, cw, ch),
        QRect(width() - cw, height() - ch, cw, ch) };
}

QRegion ClassVideoWidget::cornerRegion() const
{
    QRegion region;
    for (const QRect& square : cornerSquares())
        region += square;
    return region;
}

void ClassVideoWidget::watchAncestors()
{
    for (QWidget* widget : qAsConst(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    m_ancestors = 0;
    for (QWidget* widget = parentWidget(); widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        ++m_ancestors;
    }
    // The other children along the way: what they paint may lie under the corners.
    for (int i = 0; i < m_ancestors; ++i) {
        const QWidget* onTheWay = i == 0 ? this : m_watched.at(i - 1).data();
        for (QObject* object : m_watched.at(i)->children()) {
            auto* sibling = qobject_cast<QWidget*>(object);
            if (sibling && sibling != onTheWay && !sibling->isWindow()) {
                sibling->installEventFilter(this);
                m_watched.append(sibling);
            }
        }
    }
}

void ClassVideoWidget::backdropChanged()
{
    m_backdropStale = true;
    update();
}

bool ClassVideoWidget::event(QEvent* event)
{
    noteEvent(this, event);
    return QWidget::event(event);
}

bool ClassVideoWidget::eventFilter(QObject* watched, QEvent* event)
{
    noteEvent(static_cast<QWidget*>(watched), event);
    return QWidget::eventFilter(watched, event);
}

void ClassVideoWidget::noteEvent(QWidget* widget, QEvent* event)
{
    // Whether widget is another child along the way, not this widget or an ancestor.
    const auto sibling = [&] { return widget != this && m_watched.indexOf(widget) >= m_ancestors; };
    // Rendering the backdrop sends hidden widgets their pending moves and resizes: no change of what it shows.
    if (m_takingBackdrop)
        return;
    switch (event->type()) {
    case QEvent::UpdateRequest:
        // The window is about to paint what changed: layouts are done by now, and no paint is under way.
        if (m_backdropStale && widget != this && widget == window() && isVisible())
            takeBackdrop();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        backdropChanged();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        if (widget != this && static_cast<QChildEvent*>(event)->child()->isWidgetType() && !sibling()) {
            watchAncestors();
            backdropChanged();
        }
        break;
    case QEvent::Move:
        if (!widget->isWindow())
            backdropChanged();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (widget == this || sibling())
            backdropChanged();
        break;
    case QEvent::Resize:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        backdropChanged();
        break;
    default:
        break;
    }
}

void ClassVideoWidget::takeBackdrop()
{
    const QScopedValueRollback<bool> taking(m_takingBackdrop, true);
    m_backdropStale = false;
    m_cornersStale = true;
    ++m_backdropCount;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_backdrop.size() != pixels || m_backdrop.devicePixelRatioF() != ratio) {
        m_backdrop = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_backdrop.setDevicePixelRatio(ratio);
    }
    m_backdrop.fill(Qt::transparent);
    const QRegion corners = cornerRegion();
    if (corners.isEmpty() || isWindow())
        return;

    // Painted in the window's order: from the window down, each ancestor's own paint, then its children stacked
    // under the next one on the way to this widget, with theirs.
    QWidget* top = window();
    const QPoint here = mapTo(top, QPoint());
    const auto draw = [&](QWidget* widget, RenderFlags flags) {
        const QPoint offset = here - (widget == top ? QPoint() : widget->mapTo(top, QPoint()));
        QRegion region = corners.translated(offset) & widget->rect();
        if (!widget->mask().isEmpty())
            region &= widget->mask();
        if (!region.isEmpty())
            widget->render(&m_backdrop, region.boundingRect().topLeft() - offset, region, flags);
    };
    std::vector<std::pair<QWidget*, QWidget*>> steps; // an ancestor and its child on the way down
    for (QWidget* child = this; child != top; child = child->parentWidget())
        steps.emplace_back(child->parentWidget(), child);
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        // Only the window has its palette's background laid under it (a child's would cover its ancestors').
        draw(step->first, step->first == top ? DrawWindowBackground : RenderFlags());
        for (QObject* object : step->first->children()) {
            if (object == step->second)
                break;
            auto* sibling = qobject_cast<QWidget*>(object);
            if (sibling && !sibling->isWindow() && !sibling->isHidden())
                draw(sibling, DrawChildren);
        }
    }
}

void ClassVideoWidget::convertYuvToRgb32(const unsigned char* yuv, int width, int height, QImage& out)
{
    convertRows(yuv, width, height, out, 0, height);
}

void ClassVideoWidget::convertRows(const unsigned char* yuv, int width, int height, QImage& out, int first, int end)
{
    // red = Y + 1.370705 (V - 128), green = Y - 0.698001 (V - 128) - 0.703125 (U - 128),
    // blue = Y + 1.732446 (U - 128), each truncated and clamped to 0..255.
    // The chroma terms of a row pair are worked out once per pixel column; the pixels then take the same few
    // steps each, eight at a time where the processor has SSE2.
    const unsigned char* lumaPlane = yuv;
    const unsigned char* uPlane = yuv + width * height;
    const unsigned char* vPlane = uPlane + (width * height) / 4;
    const int chromaWidth = width / 2;
    thread_local std::vector<int16_t> terms;
    terms.resize(static_cast<size_t>(width) * 3);
    int16_t* red = terms.data();
    int16_t* green = red + width;
    int16_t* blue = green + width;
    uchar* bits = out.bits();
    const int stride = out.bytesPerLine();
#ifdef LUMO_AVX2
    const bool avx2 = hasAvx2();
#endif
    for (int row = first; row < end; ++row) {
        if (row % 2 == 0) {
            const unsigned char* u = uPlane + (row / 2) * chromaWidth;
            const unsigned char* v = vPlane + (row / 2) * chromaWidth;
            int col = 0;
#ifdef LUMO_AVX2
            if (avx2)
                col = chromaTermsAvx2(u, v, chromaWidth, red, green, blue);
#endif
            for (; col < chromaWidth; ++col) {
                const int cu = u[col] - 128;
                const int cv = v[col] - 128;
                // Arithmetic shifts: floors.
                red[2 * col] = red[2 * col + 1] = static_cast<int16_t>((kRedV * cv) >> kShift);
                green[2 * col] = green[2 * col + 1] = static_cast<int16_t>(-(kGreenV * cv + kGreenU * cu) >> kShift);
                blue[2 * col] = blue[2 * col + 1] = static_cast<int16_t>((kBlueU * cu) >> kShift);
            }
        }
        const unsigned char* luma = lumaPlane + row * width;
        quint32* line = reinterpret_cast<quint32*>(bits + static_cast<ptrdiff_t>(row) * stride);
        int col = 0;
#ifdef LUMO_AVX2
        if (avx2)
            col = pixelsAvx2(luma, red, green, blue, width, line);
#endif
#ifdef __SSE2__
        // Eight pixels a step; the saturating pack to bytes is the clamp.
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
        for (; col + 8 <= width; col += 8) {
            const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + col)), zero);
            const auto term
                = [col](const int16_t* t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + col)); };
            const __m128i r = _mm_packus_epi16(_mm_add_epi16(y, term(red)), zero);
            const __m128i g = _mm_packus_epi16(_mm_add_epi16(y, term(green)), zero);
            const __m128i b = _mm_packus_epi16(_mm_add_epi16(y, term(blue)), zero);
            const __m128i bg = _mm_unpacklo_epi8(b, g);
            const __m128i ra = _mm_unpacklo_epi8(r, opaque);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + col), _mm_unpacklo_epi16(bg, ra));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + col + 4), _mm_unpackhi_epi16(bg, ra));
        }
#endif
        for (; col < width; ++col) {
            const int16_t y = luma[col];
            const auto r = static_cast<quint32>(clamp16(static_cast<int16_t>(y + red[col])));
            const auto g = static_cast<quint32>(clamp16(static_cast<int16_t>(y + green[col])));
            const auto b = static_cast<quint32>(clamp16(static_cast<int16_t>(y + blue[col])));
            line[col] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
}

// Bilinear, as the raster engine's smooth draw of an RGB32 picture scaled up (within 1 a channel), in two steps:
// each target line interpolates two source rows, then each pixel two neighbours of that line.
bool ClassVideoWidget::scaleUp(const QImage& source, QImage& target, const unsigned char* yuv)
{
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    ScaleSteps& steps = m_steps;
    if (steps.from != sw || steps.to != tw) {
        steps.from = sw;
        steps.to = tw;
        steps.columns.resize(tw);
        steps.weights.resize(size_t(tw) * 8);
        steps.line.assign(size_t(sw) + 2, 0);
        // Across a line the position steps by a fixed increment, as the raster engine steps it, from the inverse
        // of the scale.
        const double inverse = 1.0 / (double(tw) / sw);
        const int step = int(inverse * 65536);
        const int first = int(0.5 * inverse * 65536) - 32768;
        for (int x = 0; x < tw; ++x) {
            int weight = 0;
            steps.columns[x] = sourcePosition(first + x * step, sw, weight);
            std::fill_n(steps.weights.begin() + x * 8, 4, uint16_t(256 - weight));
            std::fill_n(steps.weights.begin() + x * 8 + 4, 4, uint16_t(weight));
        }
#ifdef LUMO_AVX2
        steps.groupLeft.assign(size_t(tw), 0);
        steps.groupWeights.assign(size_t(tw) * 4, 0);
        steps.line8.assign(size_t(sw) + 9, 0);
        for (int x = 0; x < tw / 8 * 8; ++x) {
            const int group = x - x % 8;
            const int i = x % 8;
            steps.groupLeft[x] = steps.columns[x] - steps.columns[group];
            // Unpacked, 8 pixels hold 0, 1, 4, 5 in the low 16-bit lanes and 2, 3, 6, 7 in the high ones.
            const int at = group * 4 + ((i / 2) % 2) * 16 + ((i / 4) * 2 + i % 2) * 4;
            std::fill_n(steps.groupWeights.begin() + at, 4, int16_t(steps.weights[x * 8 + 4] * 2));
        }
#endif
    }
#ifdef LUMO_AVX2
    if (hasAvx2()) {
        const double rows = 1.0 / (double(th) / sh);
        int converted = yuv ? 0 : sh;
        for (int y = 0; y < th; ++y) {
            int below = 0;
            const int row = sourcePosition(int((y + 0.5) * rows * 65536) - 32768, sh, below);
            // The frame's rows converted into the picture as the lines come to them, while they are in the cache.
            const int needed = (below ? row + 2 : row + 1);
            if (needed > converted) {
                const int end = std::min(sh, (needed + 1) / 2 * 2);
                convertRows(yuv, sw, sh, m_picture, converted, end);
                converted = end;
            }
            scaleLineAvx2(reinterpret_cast<const uint32_t*>(source.constScanLine(row)),
                reinterpret_cast<const uint32_t*>(source.constScanLine(below ? row + 1 : row)), below, sw,
                steps.line8.data(), steps.columns.data(), steps.groupLeft.data(), steps.groupWeights.data(),
                steps.weights.data(), tw, reinterpret_cast<uint32_t*>(target.scanLine(y)),
                m_paintTarget ? m_paintTarget + static_cast<ptrdiff_t>(y) * m_paintTargetStride : nullptr);
        }
        if (converted < sh)
            convertRows(yuv, sw, sh, m_picture, converted, sh);
        return m_paintTarget != nullptr;
    }
#endif
    uint64_t* line = steps.line.data();
    const int* columns = steps.columns.data();
    const uint16_t* weights = steps.weights.data();
    const double down = 1.0 / (double(th) / sh);
    for (int y = 0; y < th; ++y) {
        int below = 0;
        const int row = sourcePosition(int((y + 0.5) * down * 65536) - 32768, sh, below);
        const auto* top = reinterpret_cast<const uint32_t*>(source.constScanLine(row));
        const auto* bottom = reinterpret_cast<const uint32_t*>(source.constScanLine(below ? row + 1 : row));
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        int col = 0;
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i upper = _mm_set1_epi16(static_cast<short>(256 - below));
        const __m128i lower = _mm_set1_epi16(static_cast<short>(below));
        const auto mix = [&](__m128i t, __m128i b) {
            const __m128i sum = _mm_add_epi16(
                _mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), upper), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), lower));
            return _mm_srli_epi16(sum, 8);
        };
        for (; col + 2 <= sw; col += 2) {
            const __m128i m = mix(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + col)),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + col)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + col), m);
        }
        for (; col < sw; ++col) {
            const __m128i m
                = mix(_mm_cvtsi32_si128(static_cast<int>(top[col])), _mm_cvtsi32_si128(static_cast<int>(bottom[col])));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(line + col), m);
        }
        line[sw] = line[sw - 1];
        // One load holds a pixel's two neighbours; weighted, their halves add up.
        const auto weigh = [&](int at) {
            return _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + columns[at])),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + at * 8)));
        };
        for (; x + 2 <= tw; x += 2) {
            const __m128i a = weigh(x);
            const __m128i b = weigh(x + 1);
            const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
        }
#endif
        const auto channel = [](uint64_t v, int c) { return uint32_t(v >> (16 * c)) & 0xffffu; };
        for (; col < sw; ++col) {
            uint64_t mixed = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t t = (top[col] >> (8 * c)) & 0xffu;
                const uint32_t b = (bottom[col] >> (8 * c)) & 0xffu;
                mixed |= uint64_t((t * uint32_t(256 - below) + b * uint32_t(below)) >> 8) << (16 * c);
            }
            line[col] = mixed;
        }
        line[sw] = line[sw - 1];
        for (; x < tw; ++x) {
            const uint64_t left = line[columns[x]];
            const uint64_t right = line[columns[x] + 1];
            const uint32_t wl = weights[x * 8];
            const uint32_t wr = weights[x * 8 + 4];
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= ((channel(left, c) * wl + channel(right, c) * wr) >> 8) << (8 * c);
            out[x] = pixel;
        }
    }
    return false;
}

void ClassVideoWidget::renderPicture()
{
    ++m_renderCount;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    const unsigned char* yuvRows = nullptr; // a frame converted as it is scaled up
    if (m_pictureStale) {
        m_pictureStale = false;
        ++m_convertCount;
        if (m_scaled.constBits() == m_picture.constBits())
            m_scaled = QImage(); // let the conversion write into the picture it shares
        if (m_picture.width() != m_width || m_picture.height() != m_height)
            m_picture = QImage(m_width, m_height, QImage::Format_RGB32);
#ifdef LUMO_AVX2
        // As the branch below takes it: scaled up, not shown as it is.
        const bool scaledUp = !(QSize(m_width, m_height) == pixels && ratio == 1) && pixels.width() >= m_width
            && pixels.height() >= m_height;
        if (m_yuv && scaledUp && hasAvx2())
            yuvRows = reinterpret_cast<const unsigned char*>(m_yuv);
#endif
        if (m_yuv) {
            if (!yuvRows)
                convertYuvToRgb32(reinterpret_cast<const unsigned char*>(m_yuv), m_width, m_height, m_picture);
        } else {
            const auto* in = reinterpret_cast<const unsigned char*>(m_rgb);
            for (int row = 0; row < m_height; ++row) {
                auto* line = reinterpret_cast<QRgb*>(m_picture.scanLine(row));
                for (int col = 0; col < m_width; ++col, in += 3)
                    line[col] = qRgb(in[0], in[1], in[2]);
            }
        }
    }
    const QRect whole = rect();
    if (hasFrame() && m_picture.size() == pixels && ratio == 1) {
        m_scaled = m_picture; // shared, no copy
    } else {
        if (m_scaled.size() != pixels || m_scaled.devicePixelRatioF() != ratio
            || m_scaled.constBits() == m_picture.constBits()) {
            m_scaled = QImage(pixels, QImage::Format_RGB32);
            m_scaled.setDevicePixelRatio(ratio);
        }
        if (hasFrame() && pixels.width() >= m_width && pixels.height() >= m_height) {
            m_paintedDirectly = scaleUp(m_picture, m_scaled, yuvRows);
            m_directCount += m_paintedDirectly ? 1 : 0;
            return;
        }
        QPainter painter(&m_scaled);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (hasFrame()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(whole, m_picture);
        } else {
            painter.fillRect(whole, Qt::black);
        }
    }
}

void ClassVideoWidget::renderCorners()
{
    // Each corner square: the picture with the rounded rectangle's coverage, over what lies under it.
    const auto squares = cornerSquares();
    if (squares[0].isEmpty()) {
        m_corners = {};
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_mask.size() != pixels || m_mask.devicePixelRatioF() != ratio) {
        m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_mask.setDevicePixelRatio(ratio);
        m_mask.fill(Qt::transparent);
        QPainter painter(&m_mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), qMin(m_round.width(), 100), qMin(m_round.height(), 100), Qt::RelativeSize);
        painter.fillPath(path, Qt::white);
    }
    const bool backdrop = m_backdrop.size() == pixels && m_backdrop.devicePixelRatioF() == ratio;
    for (size_t i = 0; i < squares.size(); ++i) {
        QImage& image = m_corners[i];
        const QSize square(qCeil(squares[i].width() * ratio), qCeil(squares[i].height() * ratio));
        if (image.size() != square || image.devicePixelRatioF() != ratio) {
            image = QImage(square, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
        }
        if (ratio == 1 && m_scaled.format() == QImage::Format_RGB32) {
            // The picture kept where the mask covers it, the backdrop under the rest, pixel by pixel.
            const QRect& sq = squares[i];
            for (int row = 0; row < sq.height(); ++row) {
                const auto* picture = reinterpret_cast<const uint32_t*>(m_scaled.constScanLine(sq.y() + row)) + sq.x();
                const auto* mask = reinterpret_cast<const uint32_t*>(m_mask.constScanLine(sq.y() + row)) + sq.x();
                const auto* under = backdrop
                    ? reinterpret_cast<const uint32_t*>(m_backdrop.constScanLine(sq.y() + row)) + sq.x()
                    : nullptr;
                auto* out = reinterpret_cast<uint32_t*>(image.scanLine(row));
                for (int col = 0; col < sq.width(); ++col) {
                    uint32_t pixel = byteMul(picture[col] | 0xff000000u, mask[col] >> 24);
                    if (under)
                        pixel += byteMul(under[col], (~pixel) >> 24);
                    out[col] = pixel;
                }
            }
            continue;
        }
        const QPoint origin = -squares[i].topLeft();
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(origin, m_scaled);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(origin, m_mask);
        if (backdrop) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.drawImage(origin, m_backdrop);
        }
    }
}

void ClassVideoWidget::ensureRendered()
{
    if (m_renderedStale || m_scaled.size() != size() * devicePixelRatioF()) {
        m_renderedStale = false;
        m_cornersStale = true;
        renderPicture();
    }
    if (m_cornersStale) {
        m_cornersStale = false;
        renderCorners();
    }
}

uint32_t* ClassVideoWidget::paintTarget(QPainter& painter, const QPaintEvent* event, int& stride) const
{
    // The picture the painter paints on (the window's backing store), when the paint covers the whole widget and
    // the widget lies in it unscaled, at a whole pixel.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || devicePixelRatioF() != 1)
        return nullptr;
    const auto* image = static_cast<const QImage*>(device);
    const QImage::Format format = image->format();
    if (image->devicePixelRatioF() != 1
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    const QPoint origin(qRound(transform.dx()), qRound(transform.dy()));
    if (transform.type() > QTransform::TxTranslate || transform.dx() != origin.x() || transform.dy() != origin.y()
        || !image->rect().contains(rect().translated(origin)) || !(QRegion(rect()) - event->region()).isEmpty())
        return nullptr;
    stride = image->bytesPerLine() / 4;
    // The raster engine paints on these bits while the painter is active; they are not shared.
    return reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constScanLine(origin.y()))) + origin.x();
}

void ClassVideoWidget::paintEvent(QPaintEvent* event)
{
    ++m_paintCount;
    QPainter painter(this);
    // A new frame scaled up is written into the painted picture as it is scaled, instead of copied there after.
    m_paintedDirectly = false;
    if (m_renderedStale || m_scaled.size() != size() * devicePixelRatioF())
        m_paintTarget = paintTarget(painter, event, m_paintTargetStride);
    ensureRendered();
    m_paintTarget = nullptr;
    // Opaque but where the backdrop is not, as its corners were composed over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_paintedDirectly)
        painter.drawImage(0, 0, m_scaled);
    const auto squares = cornerSquares();
    for (size_t i = 0; i < squares.size(); ++i) {
        if (!m_corners[i].isNull() && !squares[i].isEmpty())
            painter.drawImage(squares[i].topLeft(), m_corners[i]);
    }
}
