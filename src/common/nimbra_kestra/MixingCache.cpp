/*
 * Returns the track to idle, raising stop so downloads end.
 */
#include "MixingCache.h"

MixingCache& mixing_audio_ = *new MixingCache;

void MixingCache::reset()
{
    stop = true;
    state = kNothing;
    further = 1;
    path = CefString();
    url = CefString();
}
