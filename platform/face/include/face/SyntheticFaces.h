#pragma once
// The synthetic student of our camera pictures and how the face library finds it again. The real-time SDK draws
// the student (drawScene) and the face library detects it (detectScene); both follow this one header. A face is a
// disc whose chroma is exactly the face key; a hand sign is a square whose chroma is the hand key with the
// gesture's number added to V. Nothing else in the picture uses these chroma values, so detection is exact and
// deterministic. Pictures are I420 with even width and height.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace face {

inline constexpr unsigned char kFaceU = 100;
inline constexpr unsigned char kFaceV = 168;
inline constexpr unsigned char kHandU = 84;
inline constexpr unsigned char kHandV = 176; // + gesture (1 to 14)
inline constexpr int kMaxGesture = 14;

struct FaceBox
{
    int x = 0; // centre, luma pixels
    int y = 0;
    int radius = 0;
};

struct Scene
{
    std::vector<FaceBox> faces;
    int gesture = 0; // 0: no hand sign
    FaceBox hand; // the hand square's centre and half side, when there is a gesture
};

// The fixed cycle of the camera: one phase every three seconds, as (faces, gesture).
struct Phase
{
    int faces;
    int gesture;
};
inline constexpr Phase kCycle[] = { { 1, 0 }, { 1, 1 }, { 2, 3 }, { 2, 0 }, { 0, 0 }, { 1, 2 }, { 1, 14 } };
inline constexpr int kCycleLength = sizeof(kCycle) / sizeof(kCycle[0]);
inline constexpr unsigned kPhaseMs = 3000;

inline Phase phaseAt(unsigned long long elapsedMs)
{
    return kCycle[(elapsedMs / kPhaseMs) % kCycleLength];
}

// Where the faces and the hand sit for a count and a gesture; the faces sway a little with the frame number.
inline Scene layoutScene(int width, int height, int faces, int gesture, unsigned frame)
{
    Scene scene;
    const int period = 64;
    const int step = static_cast<int>(frame % period);
    const int sway = (step < period / 2 ? step : period - step) - period / 4; // -16 .. 16
    faces = std::clamp(faces, 0, 2);
    if (faces == 1) {
        scene.faces.push_back({ width / 2 + sway, height * 45 / 100, height * 22 / 100 });
    } else if (faces == 2) {
        scene.faces.push_back({ width * 31 / 100 + sway, height * 46 / 100, height * 18 / 100 });
        scene.faces.push_back({ width * 69 / 100 - sway / 2, height * 43 / 100, height * 17 / 100 });
    }
    if (gesture > 0 && gesture <= kMaxGesture) {
        scene.gesture = gesture;
        scene.hand = { width * 86 / 100, height * 74 / 100, height * 9 / 100 };
    }
    return scene;
}

namespace detail {

// Luma of every pixel inside, chroma of every 2x2 block whose top-left pixel is inside; a negative value keeps
// that plane.
inline void fillEllipse(unsigned char* pic, int width, int height, int cx, int cy, int rx, int ry, int y, int u, int v)
{
    if (rx <= 0 || ry <= 0)
        return;
    unsigned char* uPlane = pic + width * height;
    unsigned char* vPlane = uPlane + (width / 2) * (height / 2);
    const int64_t rx2 = int64_t(rx) * rx;
    const int64_t ry2 = int64_t(ry) * ry;
    for (int row = std::max(0, cy - ry); row <= std::min(height - 1, cy + ry); ++row) {
        for (int col = std::max(0, cx - rx); col <= std::min(width - 1, cx + rx); ++col) {
            const int64_t dx = col - cx;
            const int64_t dy = row - cy;
            if (dx * dx * ry2 + dy * dy * rx2 > rx2 * ry2)
                continue;
            if (y >= 0)
                pic[row * width + col] = static_cast<unsigned char>(y);
            if (u >= 0 && (row % 2) == 0 && (col % 2) == 0) {
                uPlane[(row / 2) * (width / 2) + col / 2] = static_cast<unsigned char>(u);
                vPlane[(row / 2) * (width / 2) + col / 2] = static_cast<unsigned char>(v);
            }
        }
    }
}

inline void fillRect(unsigned char* pic, int width, int height, int x0, int y0, int x1, int y1, int y, int u, int v)
{
    unsigned char* uPlane = pic + width * height;
    unsigned char* vPlane = uPlane + (width / 2) * (height / 2);
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) {
            if (y >= 0)
                pic[row * width + col] = static_cast<unsigned char>(y);
            if (u >= 0 && (row % 2) == 0 && (col % 2) == 0) {
                uPlane[(row / 2) * (width / 2) + col / 2] = static_cast<unsigned char>(u);
                vPlane[(row / 2) * (width / 2) + col / 2] = static_cast<unsigned char>(v);
            }
        }
    }
}

} // namespace detail

// Draws the student's room with the scene's faces and hand sign into a whole I420 picture.
inline void drawScene(unsigned char* pic, int width, int height, const Scene& scene)
{
    using detail::fillEllipse;
    using detail::fillRect;
    // A wall getting lighter towards the top, and a desk.
    for (int row = 0; row < height; ++row)
        std::memset(pic + row * width, 150 - 50 * row / height, static_cast<size_t>(width));
    const int chroma = (width / 2) * (height / 2);
    std::memset(pic + width * height, 136, static_cast<size_t>(chroma));
    std::memset(pic + width * height + chroma, 122, static_cast<size_t>(chroma));
    for (const FaceBox& f : scene.faces) {
        // Shoulders in a blue jumper, hair behind the head, then the face with eyes and mouth.
        fillEllipse(
            pic, width, height, f.x, f.y + f.radius * 21 / 10, f.radius * 19 / 10, f.radius * 12 / 10, 70, 160, 104);
        fillEllipse(pic, width, height, f.x, f.y - f.radius / 8, f.radius * 12 / 10, f.radius * 12 / 10, 45, 120, 136);
        fillEllipse(pic, width, height, f.x, f.y, f.radius, f.radius, 178, kFaceU, kFaceV);
        const int eyeDx = f.radius * 4 / 10;
        const int eyeY = f.y - f.radius / 6;
        fillEllipse(pic, width, height, f.x - eyeDx, eyeY, f.radius / 9, f.radius / 7, 35, -1, -1);
        fillEllipse(pic, width, height, f.x + eyeDx, eyeY, f.radius / 9, f.radius / 7, 35, -1, -1);
        fillEllipse(pic, width, height, f.x, f.y + f.radius * 45 / 100, f.radius * 3 / 10, f.radius / 10, 90, -1, -1);
    }
    fillRect(pic, width, height, 0, height * 88 / 100, width, height, 95, 118, 140);
    if (scene.gesture > 0) {
        const FaceBox& h = scene.hand;
        const int v = kHandV + scene.gesture;
        fillRect(pic, width, height, h.x - h.radius, h.y - h.radius, h.x + h.radius, h.y + h.radius, 172, kHandU, v);
        // Raised fingers as bars above the palm, one pattern per gesture.
        const int fingers = scene.gesture % 5 + 1;
        const int barW = h.radius * 2 / 5;
        for (int i = 0; i < fingers; ++i) {
            const int x0 = h.x - h.radius + i * barW;
            fillRect(pic, width, height, x0 + 2, h.y - h.radius - h.radius * 7 / 10, x0 + barW - 2, h.y - h.radius, 172,
                kHandU, v);
        }
    }
}

// Finds the faces (discs of the face key, left to right) and the hand sign of a whole I420 picture.
inline Scene detectScene(const unsigned char* pic, int width, int height)
{
    Scene scene;
    const int cw = width / 2;
    const int ch = height / 2;
    const unsigned char* uPlane = pic + width * height;
    const unsigned char* vPlane = uPlane + cw * ch;
    std::vector<uint8_t> seen(static_cast<size_t>(cw) * ch, 0);
    std::vector<int> stack;
    int handVotes[kMaxGesture + 1] = {};
    int handX0 = cw, handY0 = ch, handX1 = -1, handY1 = -1;
    for (int i = 0; i < cw * ch; ++i) {
        const unsigned char u = uPlane[i];
        const unsigned char v = vPlane[i];
        if (u == kHandU && v > kHandV && v <= kHandV + kMaxGesture) {
            ++handVotes[v - kHandV];
            handX0 = std::min(handX0, i % cw);
            handX1 = std::max(handX1, i % cw);
            handY0 = std::min(handY0, i / cw);
            handY1 = std::max(handY1, i / cw);
            continue;
        }
        if (u != kFaceU || v != kFaceV || seen[i])
            continue;
        // One face: the connected pixels of the key (4-neighbours).
        int x0 = cw, y0 = ch, x1 = -1, y1 = -1, count = 0;
        stack.assign(1, i);
        seen[i] = 1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % cw;
            const int y = at / cw;
            ++count;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            const int next[4]
                = { x > 0 ? at - 1 : -1, x + 1 < cw ? at + 1 : -1, y > 0 ? at - cw : -1, y + 1 < ch ? at + cw : -1 };
            for (int n : next) {
                if (n >= 0 && !seen[n] && uPlane[n] == kFaceU && vPlane[n] == kFaceV) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
            }
        }
        if (count < 16)
            continue; // stray pixels are no face
        scene.faces.push_back({ x0 + x1 + 1, y0 + y1 + 1, std::max(x1 - x0 + 1, y1 - y0 + 1) });
    }
    std::sort(scene.faces.begin(), scene.faces.end(), [](const FaceBox& a, const FaceBox& b) { return a.x < b.x; });
    int best = 0;
    for (int g = 1; g <= kMaxGesture; ++g) {
        if (handVotes[g] > handVotes[best])
            best = g;
    }
    if (best > 0 && handVotes[best] >= 16) {
        scene.gesture = best;
        scene.hand = { handX0 + handX1 + 1, handY0 + handY1 + 1, std::max(handX1 - handX0 + 1, handY1 - handY0 + 1) };
    }
    return scene;
}

} // namespace face
