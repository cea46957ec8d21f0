#pragma once
#include <QString>

// Paints the demo school's skin pictures: category images, skin previews and the images of the full skins,
// into the folder the demo school serves them from (tools/demo-school/skins).
class SkinImagePainter
{
public:
    static bool writeAll(const QString& folder);
};
