#include "NimbraKestra.h"

// Face detection and stickers of the AI course: filled by the face stickers.

void NimbraKestra::ResetFaceEngine() { }
