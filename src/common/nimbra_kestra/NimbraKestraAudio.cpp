#include "NimbraKestra.h"

// Cached sound effects and the background track: filled by the audio caches.

void NimbraKestra::resetAudioCaches() { }
