#include "NimbraPreviewPicture.h"

#include "orvale/OrvaleTestPicture.h"

namespace nimbra {

void drawPreviewPicture(unsigned char* buf, int width, int height, unsigned frame)
{
    orvale::fillTestPicture(buf, width, height, frame, orvale::PictureKind::Preview);
}

} // namespace nimbra
