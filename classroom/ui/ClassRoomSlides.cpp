#include "ClassRoom.h"

#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"

void ClassRoom::DisplayPPT(const QString& docId, int pageIndex, int slideCount)
{
    // Slides are displayed here with the slide display.
    Q_UNUSED(docId);
    Q_UNUSED(pageIndex);
    Q_UNUSED(slideCount);
}

void ClassRoom::sendPPTDrawLine(const QString& line)
{
    if (line.isEmpty())
        return;
    if (m_lineType == NA_CLASS_TYPE_OWN)
        ParlixSDkWrapper::SendPPTDrawLineJson(m_classInfo, line);
    else
        OrvaleWrapper::SendPPTDrawLineJson(m_classInfo, line);
}

void ClassRoom::onDisplayLoadedPPT(int pageIndex, QString docId, int slideCount, QString PPTName)
{
    // Downloaded slides are shown here with the slide display.
    Q_UNUSED(pageIndex);
    Q_UNUSED(docId);
    Q_UNUSED(slideCount);
    Q_UNUSED(PPTName);
}

void ClassRoom::slot_PPTDownloadError(int pageIndex, QString docId, int slideCount)
{
    // Slide download errors are shown here with the slide display.
    Q_UNUSED(pageIndex);
    Q_UNUSED(docId);
    Q_UNUSED(slideCount);
}

void ClassRoom::OnPPTClearEvent(QEvent* event)
{
    // The board clearing (9003) arrives here with the slide display.
    Q_UNUSED(event);
}

void ClassRoom::OnClassDisplayPPTInfoEvent(QEvent* event)
{
    // The slide change (9009) arrives here with the slide display.
    Q_UNUSED(event);
}
