#include "ClassRoom.h"

void ClassRoom::createDynamicCoursewareWidget(
    const QString& coursewareUrl, const QString& pptId, const QString& containerUrl)
{
    // The vendor line's courseware view arrives here with the interactive courseware.
    Q_UNUSED(coursewareUrl);
    Q_UNUSED(pptId);
    Q_UNUSED(containerUrl);
}

void ClassRoom::createDynamicCoursewareWidget_bz(const QString& sn)
{
    // The own line's courseware view arrives here with the interactive courseware.
    Q_UNUSED(sn);
}

void ClassRoom::destoryDynamicCoursewareWidget()
{
    // The courseware view is destroyed here with the interactive courseware.
}

QString ClassRoom::_buildBZCoursewareUrl(const QString& domain, const QString& sn)
{
    // The own line's container address arrives here with the interactive courseware.
    Q_UNUSED(domain);
    Q_UNUSED(sn);
    return QString();
}

void ClassRoom::slot_dynamicCoursewareDCWContainerReady(CefView* view)
{
    // The courseware container's readiness arrives here with the interactive courseware.
    Q_UNUSED(view);
}

void ClassRoom::slot_dynamicCoursewareDBContainerCMDToOrvale(QString cmd)
{
    // Courseware commands arrive here with the interactive courseware.
    Q_UNUSED(cmd);
}

void ClassRoom::slot_dynamicCoursewareOnBeforeClose(CefView* view)
{
    // The courseware view's close arrives here with the interactive courseware.
    Q_UNUSED(view);
}

void ClassRoom::slot_dynamicCoursewareDestoryed(QObject* object)
{
    // The courseware view's end arrives here with the interactive courseware.
    Q_UNUSED(object);
}

void ClassRoom::OnDynamicCoursewareInfoEvent(QEvent* event)
{
    // Event 9011 arrives here with the interactive courseware.
    Q_UNUSED(event);
}

void ClassRoom::OnDynamicCourseWarePPTStatusEvent(QEvent* event)
{
    // Event 9012 arrives here with the interactive courseware.
    Q_UNUSED(event);
}

void ClassRoom::OnDynamicCoursewareRetrieveEvent(QEvent* event)
{
    // Event 9013 arrives here with the interactive courseware.
    Q_UNUSED(event);
}

void ClassRoom::OnDynamicCoursewareBroadcastEventEvent(QEvent* event)
{
    // Event 9014 arrives here with the interactive courseware.
    Q_UNUSED(event);
}

void ClassRoom::OnDynamicCoursewareInfoEvent_bz(QEvent* event)
{
    // Event 9111 arrives here with the interactive courseware.
    Q_UNUSED(event);
}

void ClassRoom::OnDynamicCoursewarePPTStatusEvent_bz(QEvent* event)
{
    // Event 9112 arrives here with the interactive courseware.
    Q_UNUSED(event);
}

void ClassRoom::OnDynamicCoursewareHistoryEvent_bz(QEvent* event)
{
    // Event 9113 arrives here with the interactive courseware.
    Q_UNUSED(event);
}
