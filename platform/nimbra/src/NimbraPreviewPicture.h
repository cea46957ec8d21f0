#pragma once

namespace nimbra {

// The picture of the student's own camera: one I420 frame of width x height (even sizes) into buf: the synthetic
// student of face/SyntheticFaces.h, 0 to 2 faces and a hand sign on the camera's fixed cycle (a phase every 3 s of
// frames `intervalMs` apart), or the face count and gesture given (>= 0). The one place that decides what the
// simulated camera sees.
void drawPreviewPicture(unsigned char* buf, int width, int height, unsigned frame, int intervalMs, int faces = -1,
    int gesture = -1);

} // namespace nimbra
