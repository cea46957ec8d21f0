/*
 * Shows the slide pages of the class and recovers when one cannot be loaded. A display event leads
 * to DisplayPPT, which shows a page already on disk at once, or starts its download behind a
 * loading text. A finished download is shown by onDisplayLoadedPPT only if it is the page in
 * m_awaitedPPTName. Failures are kept in the m_failed fields, which onReloadPPTBtn uses for the
 * next attempt. Slides go through showInSlideArea, so they do not cover the project picture.
 */
#include "ClassRoom.h"

#include "CustomNoPPTWidget.h"
#include "CustomPPTWidget.h"
#include "DisplayPPTInfoEvent.h"
#include "OrvaleWrapper.h"
#include "PPTData.h"
#include "PPTDownloadManager.h"
#include "ParlixSDkWrapper.h"
#include "ThemeManager.h"
#include "Ui_ClassRoom.h"
#include "reportLog.h"

#include <QDebug>
#include <QFile>
#include <QStackedWidget>
#include <QTimer>

namespace {

QString slideParams(const QString& docId, int slideCount, int pageIndex)
{
    return QStringLiteral("docId: %1, slideCount: %2, pageIndex: %3").arg(docId).arg(slideCount).arg(pageIndex);
}

} // namespace

void ClassRoom::showSlidePage(const QString& PPTName)
{
    // Lines drawn on the previous page must not stay over the new one.
    ui->PPTWidget->clearLines();
    ui->PPTWidget->setPPTName(PPTName);
    ui->PPTWidget->update();
    showInSlideArea(ui->PPTWidget);
}

void ClassRoom::DisplayPPT(const QString& docId, int pageIndex, int slideCount)
{
    // Created with the first slide and bound to the line type of that moment. A change of
    // m_lineType takes effect here only after releaseSlideCache has removed the manager.
    if (!m_pptDownloadManager) {
        m_pptDownloadManager = new PPTDownloadManager(m_lineType);
        connect(m_pptDownloadManager, &PPTDownloadManager::signal_ManagerDownloadComplete, this,
            &ClassRoom::onDisplayLoadedPPT, Qt::DirectConnection);
        connect(m_pptDownloadManager, &PPTDownloadManager::signal_ManagerDownloadError, this,
            &ClassRoom::slot_PPTDownloadError, Qt::DirectConnection);
    }
    // onSlideLoadFailed compares against these to tell whether a broken picture is still the slide
    // that is wanted.
    m_slideDocId = docId;
    m_slidePageIndex = pageIndex;
    m_slideCount = slideCount;
    // A picture page always ends an interactive courseware view.
    QTimer::singleShot(0, this, &ClassRoom::destoryDynamicCoursewareWidget);
    if (PPTDownloadManager::IsFileExist(docId, pageIndex)) {
        showSlidePage(PPTDownloadManager::GetPPTName(docId, pageIndex));
        reportLog::qos(QStringLiteral("app_PPT_Exist"), slideParams(docId, slideCount, pageIndex));
        return;
    }
    ui->noPPTWidget->setLoadingText();
    ui->noPPTWidget->update();
    showInSlideArea(ui->noPPTWidget);
    m_pptDownloadManager->StartDownloadPPT(pageIndex, docId, slideCount);
    m_awaitedPPTName = PPTDownloadManager::GetPPTName(docId, pageIndex);
    reportLog::qos(QStringLiteral("app_PPT_loadingPPTPage"), slideParams(docId, slideCount, pageIndex));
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
    Q_UNUSED(pageIndex);
    Q_UNUSED(docId);
    Q_UNUSED(slideCount);
    // When the class moves from page 3 to page 4 while both are loading, the arrival of page 3
    // changes nothing on the screen.
    if (PPTName != m_awaitedPPTName)
        return;
    showSlidePage(m_awaitedPPTName);
    reportLog::qos(QStringLiteral("app_PPT_DisplayLoadedPPT"), QStringLiteral("PPTName: %1").arg(PPTName));
}

// Changes the text of the no-slide page but does not bring that page to the front. The three
// values are kept for onReloadPPTBtn.
void ClassRoom::slot_PPTDownloadError(int pageIndex, QString docId, int slideCount)
{
    ui->noPPTWidget->setErrorText();
    ui->noPPTWidget->update();
    m_failedPageIndex = pageIndex;
    m_failedDocId = docId;
    m_failedSlideCount = slideCount;
    reportLog::slotHit(QStringLiteral("PPTDownloadError"));
}

void ClassRoom::onSlideLoadFailed(QString PPTName)
{
    // A failure of a page that is no longer the current slide is ignored.
    if (!m_pptDownloadManager || PPTName != PPTDownloadManager::GetPPTName(m_slideDocId, m_slidePageIndex))
        return;
    reportLog::qos(
        QStringLiteral("app_PPT_pictureNotShown"), slideParams(m_slideDocId, m_slideCount, m_slidePageIndex));
    // The page file is not kept: the reload fetches it again.
    QFile::remove(PPTName);
    // A page that came from disk was never awaited, so without this onDisplayLoadedPPT would drop
    // it after the reload.
    m_awaitedPPTName = PPTName;
    slot_PPTDownloadError(m_slidePageIndex, m_slideDocId, m_slideCount);
    if (!m_projectDemoShowing)
        ui->stackedPPTWidget->setCurrentWidget(ui->noPPTWidget);
}

void ClassRoom::OnPPTClearEvent(QEvent* event)
{
    Q_UNUSED(event);
    ui->PPTWidget->clearLines();
    ui->PPTWidget->update();
    reportLog::qos(QStringLiteral("app_PPT"), QStringLiteral("ClearEvent"));
}

void ClassRoom::OnClassDisplayPPTInfoEvent(QEvent* event)
{
    // The event must be a DisplayPPTInfoEvent, as the cast does not check it. The reference points
    // into the event and holds only during this call; DisplayPPT keeps its own copy of the id.
    const PPTData& slide = static_cast<DisplayPPTInfoEvent*>(event)->slide;
    m_pptShowType = 2;
    // The id names the cache folder: one that is no plain file name counts as missing.
    if (!slide.hasSafeDocId()) {
        reportLog::qos(QStringLiteral("app_PPT"), QStringLiteral("docId_isNull"));
        return;
    }
    qDebug() << "------docId" << slide.docId;
    qDebug() << "--------------pageIndex" << slide.pageIndex;
    DisplayPPT(slide.docId, slide.pageIndex, slide.slideCount);
    reportLog::qos(
        QStringLiteral("app_PPT_displayPPTEvent"), slideParams(slide.docId, slide.slideCount, slide.pageIndex));
}

// Repeats the download recorded by slot_PPTDownloadError. The button is hidden and disabled first,
// so a second click cannot start another one. The partial file's name is the page's name without
// its last four characters, as "3.jpg" would give "3"; an id that is no plain file name skips only
// that removal.
void ClassRoom::onReloadPPTBtn()
{
    ui->noPPTWidget->setLoadingText();
    ui->noPPTWidget->m_reloadButton->hide();
    ui->noPPTWidget->m_reloadButton->setEnabled(false);
    if (!m_pptDownloadManager)
        return;
    // The failed page's partial file goes first, so the new attempt starts from an empty one.
    if (PPTData::isSafeFileName(m_failedDocId))
        QFile::remove(PPTDownloadManager::GetPPTName(m_failedDocId, m_failedPageIndex).chopped(4));
    m_pptDownloadManager->setPageIndexInit();
    m_pptDownloadManager->StartDownloadPPT(m_failedPageIndex, m_failedDocId, m_failedSlideCount);
    reportLog::localUIClicked(QStringLiteral("reload_PPT: PPTDocId: %1, slideCount: %2, PPTIndex: %3")
                                  .arg(m_failedDocId)
                                  .arg(m_failedSlideCount)
                                  .arg(m_failedPageIndex));
}

void ClassRoom::releaseSlideCache(bool removeFiles)
{
    if (!m_pptDownloadManager)
        return;
    // With an empty cachePath the folder would be "/PPT" at the root, so nothing is deleted then.
    if (removeFiles && !cachePath.isEmpty())
        PPTDownloadManager::DeleteDirectory(cachePath + QStringLiteral("/PPT"));
    delete m_pptDownloadManager;
    // The null pointer makes the next DisplayPPT create a new manager.
    m_pptDownloadManager = nullptr;
}
