/*
 * Works out from the frame number where the camera's cycle stands and draws that scene, with a
 * given face count or gesture taking precedence.
 */
#include "NimbraPreviewPicture.h"

#include "face/SyntheticFaces.h"

namespace nimbra {

void drawPreviewPicture(unsigned char* buf, int width, int height, unsigned frame, int intervalMs, int faces, int gesture)
{
    // Back-to-back frames count as 15 a second for the cycle.
    const unsigned long long elapsed = static_cast<unsigned long long>(frame) * (intervalMs > 0 ? intervalMs : 66);
    // Frame 100 at 66 ms stands at 6600 ms.
    const face::Phase phase = face::phaseAt(elapsed);
    face::drawScene(buf, width, height,
        face::layoutScene(width, height, faces >= 0 ? faces : phase.faces, gesture >= 0 ? gesture : phase.gesture,
            frame));
}

} // namespace nimbra
