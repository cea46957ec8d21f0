/*
 * Reads sticker descriptions out of zip archives and paints them onto I420 pictures. load extracts
 * the JSON text, and parse turns it into shapes with checked ranges and ready YUV colours, on
 * which draw relies. Coordinates are multiples of the face radius, so one sticker fits faces of
 * different sizes. draw walks each shape's bounding box and tests every pixel centre in it; shapes
 * are painted in file order, later ones on top.
 */
#include "Sticker.h"

#include "face/FaceApi.h"
#include "face/SyntheticFaces.h"

#include <cjson/cJSON.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace face {

namespace {

// These limits bound the memory one archive can claim and the work each of its shapes costs per
// pixel.
constexpr unsigned long kMaxJsonBytes = 64 * 1024;
constexpr int kMaxShapes = 64;
constexpr int kMaxPoints = 32;
constexpr double kMaxExtent = 8.0; // face radii

double numberOf(const cJSON* obj, const char* key, double fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    // A number too large for a double is read as infinity; it is treated as missing so that the
    // range checks and divisions see finite values.
    return cJSON_IsNumber(item) && std::isfinite(item->valuedouble) ? item->valuedouble : fallback;
}

bool colourOf(const cJSON* obj, StickerShape& shape)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, "color");
    if (!cJSON_IsString(item))
        return false;
    const std::string text = item->valuestring;
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    // Parsing has to stop at the terminator, so "#12345g" is refused.
    if (*end)
        return false;
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    // BT.601, limited range.
    shape.y8 = static_cast<unsigned char>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
    // Chroma is centred on 128, and the 128 added before the shift rounds the result. Pure red,
    // #ff0000, becomes y 82, u 90, v 240.
    shape.u8 = static_cast<unsigned char>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
    shape.v8 = static_cast<unsigned char>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
    return true;
}

// x and y are in face radii from the face centre, with y growing downwards. The ellipse and ring
// divide by w and h, which parse guarantees to be positive.
bool inside(const StickerShape& s, double x, double y)
{
    switch (s.kind) {
    case StickerShape::Ellipse: {
        const double dx = (x - s.x) / s.w, dy = (y - s.y) / s.h;
        return dx * dx + dy * dy <= 1.0;
    }
    case StickerShape::Ring: {
        const double dx = (x - s.x) / s.w, dy = (y - s.y) / s.h;
        // The hole is an ellipse whose half axes are shorter by the thickness. With w = h = 1 and
        // thickness 0.1, a point 0.95 from the centre is on the ring and one at 0.85 is in the
        // hole. The floor of 1e-6 keeps the divisor positive when the thickness reaches w or h,
        // which leaves a practically filled ellipse.
        const double ix = (x - s.x) / std::max(s.w - s.thickness, 1e-6);
        const double iy = (y - s.y) / std::max(s.h - s.thickness, 1e-6);
        return dx * dx + dy * dy <= 1.0 && ix * ix + iy * iy > 1.0;
    }
    case StickerShape::Rect:
        return std::fabs(x - s.x) <= s.w && std::fabs(y - s.y) <= s.h;
    case StickerShape::Polygon: {
        bool in = false;
        const auto& p = s.points;
        // Even-odd rule: each edge crossed on the way towards larger x flips the answer. j starts
        // at the last point to close the outline. The first test passes only edges whose ends lie
        // on different sides of y, so horizontal edges are skipped and the division never has a
        // zero divisor.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].second > y) != (p[j].second > y)
                && x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
                in = !in;
        }
        return in;
    }
    }
    return false;
}

// The shape's bounds in face units: left, top, right, bottom.
void bounds(const StickerShape& s, double b[4])
{
    if (s.kind == StickerShape::Polygon) {
        // Starts as an inverted box at the limits; parse keeps points within them, so the first
        // point already sets all four sides.
        b[0] = b[1] = kMaxExtent;
        b[2] = b[3] = -kMaxExtent;
        for (const auto& [px, py] : s.points) {
            b[0] = std::min(b[0], px);
            b[1] = std::min(b[1], py);
            b[2] = std::max(b[2], px);
            b[3] = std::max(b[3], py);
        }
        return;
    }
    b[0] = s.x - s.w;
    b[1] = s.y - s.h;
    b[2] = s.x + s.w;
    b[3] = s.y + s.h;
}

// Lets unique_ptr close the archive on every return path of load.
struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

} // namespace

int Sticker::load(const std::string& archive, Sticker& out)
{
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(archive.c_str()));
    if (!zip)
        return kStickerUnreadable;
    // The 1 asks for a case-sensitive match, so "Sticker.json" is not found.
    if (unzLocateFile(zip.get(), "sticker.json", 1) != UNZ_OK)
        return kStickerWithoutJson;
    unz_file_info64 info {};
    // The size is checked before the buffer below is allocated from it.
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || info.uncompressed_size > kMaxJsonBytes || unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return kStickerWithoutJson;
    std::string text(static_cast<size_t>(info.uncompressed_size), '\0');
    // An empty entry skips the read and counts as complete; parse then answers kStickerInvalid for
    // it.
    const int read = text.empty() ? 0 : unzReadCurrentFile(zip.get(), text.data(), static_cast<unsigned>(text.size()));
    // Closing comes first so that it happens even after a short read. It also reports a checksum
    // mismatch, which makes the text incomplete.
    const bool complete = unzCloseCurrentFile(zip.get()) == UNZ_OK && read == static_cast<int>(text.size());
    if (!complete)
        return kStickerWithoutJson;
    return parse(text, out);
}

int Sticker::parse(const std::string& json, Sticker& out)
{
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(json.c_str()), cJSON_Delete);
    const cJSON* shapes = cJSON_GetObjectItemCaseSensitive(root.get(), "shapes");
    if (!cJSON_IsObject(root.get()) || !cJSON_IsArray(shapes) || cJSON_GetArraySize(shapes) == 0
        || cJSON_GetArraySize(shapes) > kMaxShapes)
        return kStickerInvalid;
    // Filled on the side and moved to out at the end, so one bad shape refuses the whole sticker
    // and leaves out unchanged.
    Sticker sticker;
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(root.get(), "name");
    sticker.name_ = cJSON_IsString(name) ? name->valuestring : "";
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, shapes)
    {
        StickerShape shape;
        const cJSON* kind = cJSON_GetObjectItemCaseSensitive(item, "shape");
        const std::string kindText = cJSON_IsString(kind) ? kind->valuestring : "";
        if (kindText == "ellipse")
            shape.kind = StickerShape::Ellipse;
        else if (kindText == "ring")
            shape.kind = StickerShape::Ring;
        else if (kindText == "rect")
            shape.kind = StickerShape::Rect;
        else if (kindText == "polygon")
            shape.kind = StickerShape::Polygon;
        else
            return kStickerInvalid;
        if (!colourOf(item, shape))
            return kStickerInvalid;
        shape.x = numberOf(item, "x", 0);
        shape.y = numberOf(item, "y", 0);
        shape.w = numberOf(item, "w", 0);
        shape.h = numberOf(item, "h", 0);
        // Not range-checked: a negative value makes the hole larger than the ring, and nothing is
        // drawn.
        shape.thickness = numberOf(item, "thickness", 0.1);
        // A polygon's points are measured from the face centre itself; its x, y, w and h have no
        // effect on the drawing.
        if (shape.kind == StickerShape::Polygon) {
            const cJSON* points = cJSON_GetObjectItemCaseSensitive(item, "points");
            const int n = cJSON_GetArraySize(points);
            if (!cJSON_IsArray(points) || n < 3 || n > kMaxPoints)
                return kStickerInvalid;
            const cJSON* point = nullptr;
            cJSON_ArrayForEach(point, points)
            {
                // Entries after the first two are ignored, while a missing one gives null and
                // fails the number test.
                const cJSON* px = cJSON_GetArrayItem(point, 0);
                const cJSON* py = cJSON_GetArrayItem(point, 1);
                if (!cJSON_IsNumber(px) || !cJSON_IsNumber(py) || std::fabs(px->valuedouble) > kMaxExtent
                    || std::fabs(py->valuedouble) > kMaxExtent)
                    return kStickerInvalid;
                shape.points.emplace_back(px->valuedouble, py->valuedouble);
            }
        } else if (!(shape.w > 0 && shape.h > 0) || std::fabs(shape.x) + shape.w > kMaxExtent
            || std::fabs(shape.y) + shape.h > kMaxExtent) {
            // A missing w or h was read as 0 and ends here. x 7.5 with w 0.5 just reaches the
            // limit of 8 and passes; w 0.6 does not.
            return kStickerInvalid;
        }
        sticker.shapes_.push_back(std::move(shape));
    }
    out = std::move(sticker);
    return 0;
}

// pic must hold width * height * 3 / 2 bytes and both sides must be even, as handleImage checks
// before calling.
void Sticker::draw(unsigned char* pic, int width, int height, const FaceBox& face) const
{
    // The radius is the divisor below.
    if (face.radius <= 0)
        return;
    unsigned char* uPlane = pic + width * height;
    unsigned char* vPlane = uPlane + (width / 2) * (height / 2);
    const double r = face.radius;
    for (const StickerShape& s : shapes_) {
        double b[4];
        bounds(s, b);
        // Rounded outwards, then clipped to the picture. With face.x 100, radius 40 and bounds
        // -0.5 to 0.5, columns 80 to 120 are tested. A box wholly outside the picture ends up with
        // its start past its end, so its loop does not run.
        const int x0 = std::max(0, static_cast<int>(std::floor(face.x + b[0] * r)));
        const int y0 = std::max(0, static_cast<int>(std::floor(face.y + b[1] * r)));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(face.x + b[2] * r)));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(face.y + b[3] * r)));
        for (int row = y0; row <= y1; ++row) {
            // Adding 0.5 tests the pixel's centre instead of its corner.
            const double fy = (row + 0.5 - face.y) / r;
            for (int col = x0; col <= x1; ++col) {
                if (!inside(s, (col + 0.5 - face.x) / r, fy))
                    continue;
                pic[row * width + col] = s.y8;
                // Each 2x2 block shares one chroma sample, decided by its top-left pixel. In a
                // picture 640 wide, row 4 and column 6 write chroma index 2 * 320 + 3 = 643.
                if ((row % 2) == 0 && (col % 2) == 0) {
                    uPlane[(row / 2) * (width / 2) + col / 2] = s.u8;
                    vPlane[(row / 2) * (width / 2) + col / 2] = s.v8;
                }
            }
        }
    }
}

} // namespace face
