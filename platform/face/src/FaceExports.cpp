#include "StEngine.h"

// The library's one export; a test build leaves it out (a library without the factory).
#ifndef FACE_WITHOUT_FACTORY
extern "C" __attribute__((visibility("default"))) arsticker::IFaceEngine* createStEngine()
{
    return new face::StEngine();
}
#endif
