#pragma once
#include <string>
#include <vector>

namespace face {

struct FaceBox;

// One shape of a sticker, in units of the face's radius around the face's centre.
struct StickerShape
{
    enum Kind { Ellipse, Ring, Rect, Polygon } kind = Ellipse;
    double x = 0, y = 0; // centre (ellipse, ring, rect)
    double w = 0, h = 0; // half axes or half sides
    double thickness = 0.1; // ring
    std::vector<std::pair<double, double>> points; // polygon
    unsigned char y8 = 0, u8 = 128, v8 = 128; // colour as I420 values
};

// A sticker read from an archive's sticker.json: {"name": ..., "shapes": [{"shape": "ellipse"|"ring"|"rect"|
// "polygon", "x", "y", "w", "h", "thickness", "points": [[x, y], ...], "color": "#rrggbb"}, ...]}.
class Sticker
{
public:
    // 0, or the library's error number (the archive, its sticker.json, the description).
    static int load(const std::string& archive, Sticker& out);
    static int parse(const std::string& json, Sticker& out);

    // Draws the shapes around one face into a whole I420 picture.
    void draw(unsigned char* pic, int width, int height, const FaceBox& face) const;

    const std::string& name() const { return name_; }
    bool empty() const { return shapes_.empty(); }

private:
    std::string name_;
    std::vector<StickerShape> shapes_;
};

} // namespace face
