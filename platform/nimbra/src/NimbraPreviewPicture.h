#pragma once

namespace nimbra {

// The picture of the student's own camera: one I420 frame of width x height (even sizes) into buf.
// The one place that decides what the simulated camera sees.
void drawPreviewPicture(unsigned char* buf, int width, int height, unsigned frame);

} // namespace nimbra
