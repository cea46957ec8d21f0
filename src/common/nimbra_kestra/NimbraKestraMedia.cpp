#include "NimbraKestra.h"

// Video and audio frames of the room for the page's frame functions: filled by the media handling. Until then
// the frames are dropped here and the pre-processing leaves the picture unchanged.

void onRemoteVideoDataCallback(NimbraText, int&, int&, int&, int&, const void*, int&, NimbraText) { }

void onPreviewVideoDataCallback(NimbraText, int&, int&, int&, int&, const void*, int&, NimbraText) { }

bool onPreviewsPreProcessCallback(NimbraText, int&, int&, int&, int&, const void*, int&, NimbraText)
{
    return false;
}

void onRemoteAudioDataCallback(NimbraText, int, int&, int&, int&, const void*, int&, NimbraText) { }
