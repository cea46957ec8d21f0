#pragma once
#include "PPTData.h"

// Static facade over the signalling framework of the own line.
class ParlixSDkWrapper
{
public:
    // Interactive courseware: the id contains ".json" (case-sensitive) and there are no slide images.
    static bool isDynamicCourseware(PPTData slide);
};
