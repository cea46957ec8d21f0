#include "ParlixSDkWrapper.h"

bool ParlixSDkWrapper::isDynamicCourseware(PPTData slide)
{
    return slide.docId.contains(QLatin1String(".json"), Qt::CaseSensitive) && slide.slideCount == 0;
}
