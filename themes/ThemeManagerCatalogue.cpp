// The catalogue side of the skin service: category images, pages of skins and their previews.
#include "ThemeManager.h"

#include "CLocalLog.h"
#include "MyRun.h"
#include "ParseJson.h"
#include "ThemeFiles.h"
#include "reportLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkReply>
#include <QThreadPool>

// Category pictures are fetched anew on each call, unlike previews, which stay cached. DeleteDir()
// empties the folder but keeps it, so CreateThemeImgDir() has work to do only when the folder did
// not exist yet.
void ThemeManager::DownloadThemeCategoryImg(const QList<ThemeCategory>& list)
{
    const QString folder = QStringLiteral("ThemeCategoryImg");
    DeleteDir(folder);
    CreateThemeImgDir(folder);
    reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeCategoryImg"),
        QStringLiteral("categoryNum: %1").arg(list.size()));
    for (const ThemeCategory& category : list) {
        reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeCategoryImg"),
            QStringLiteral("imgUrl: %1").arg(category.imgUrl));
        // No signal of this task is connected to the service here, in contrast to the preview
        // tasks.
        auto* task = new MyRun();
        task->setThemeData(category.imgUrl, category.categoryId, folder);
        m_threadPool->start(task, 0);
    }
}

void ThemeManager::slot_themeCategoryListRequest(int categoryId, int page)
{
    const QString url
        = skinRequestUrl(m_classId, m_userId, QStringLiteral("category/%1/pcapp/theme/v2").arg(categoryId));
    reportLog::qos(QStringLiteral("app_theme_themeManager_slot_themeCategoryListRequest"),
        QStringLiteral("categoryId: %1, page: %2, url: %3").arg(categoryId).arg(page).arg(url));
    const QMap<QString, QString> query { { QStringLiteral("page"), QString::number(page) },
        { QStringLiteral("pageNum"), QStringLiteral("8") } };
    // The category is captured because the reply is handled later, when another category may have
    // been asked for; the page number is taken from the reply instead.
    getSkinRequest(url, query, [this, categoryId](QNetworkReply* reply) { onPageReply(reply, categoryId); });
}

void ThemeManager::onPageReply(QNetworkReply* reply, int categoryId)
{
    const SkinReply result = readReply(reply, QStringLiteral("app_theme_themeManager_slot_themeCategoryListRequest"));
    // A failed page ends here with the log entries of readReply(): no signal is emitted and no
    // preview is started.
    if (!result.ok)
        return;
    CLocalLog::ShareInstance()->log(QStringLiteral("requestThemeCategory success!"));
    ThemeCategoryList page;
    ParseJson::parseThemeListFromJson(result.body, page);
    // Emitted before the previews are looked up, since the preview signals refer to skins by their
    // position in this page.
    emit signal_themeNum(page.themes.size(), page.curPage, page.totalPage, page, categoryId);
    reportLog::qos(QStringLiteral("app_theme_themeManager_signal_themeNum"),
        QStringLiteral("themeNum: %1, curPage: %2, totalPage: %3")
            .arg(page.themes.size())
            .arg(page.curPage)
            .arg(page.totalPage));
    // The root folder comes first; the category and page folders are then made below it, one level
    // per call.
    CreateThemeImgDir(QStringLiteral("ThemeListImg"));
    DownloadThemeListImg(page, categoryId);
}

// Previews are stored by category, page and skin: skin 57 on page 2 of category 3 goes to
// "ThemeListImg/3/2/57", without an extension.
void ThemeManager::DownloadThemeListImg(const ThemeCategoryList& list, int categoryId)
{
    const QString categoryFolder = QStringLiteral("ThemeListImg/") + QString::number(categoryId);
    const QString folder = categoryFolder + QLatin1Char('/') + QString::number(list.curPage);
    CreateThemeImgDir(categoryFolder);
    CreateThemeImgDir(folder);
    reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeListImg"),
        QStringLiteral("categoryId: %1 curPage: %2").arg(categoryId).arg(list.curPage));
    // Without a cache root the paths below would be empty, so no preview is looked up or fetched.
    if (cachePath.isEmpty())
        return;
    for (int number = 0; number < list.themes.size(); ++number) {
        const ThemeInfo& theme = list.themes.at(number);
        reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeListImg"),
            QStringLiteral("themeId: %1 preImageUrl: %2").arg(theme.themeId).arg(theme.preImage));
        const QString path = ThemeFiles::cacheFile(folder + QLatin1Char('/') + QString::number(theme.themeId));
        // A cached preview is recognised by the skin's id alone; its URL is not compared.
        if (QFileInfo::exists(path)) {
            reportLog::qos(
                QStringLiteral("app_theme_themeManager_preThemeExist"), QStringLiteral("preThemePath: %1").arg(path));
            // Emitted directly within the loop, so a page with cached previews sends these signals
            // before this function returns.
            emit signal_preThemeIsExist(path, number, list, categoryId, theme.isNew);
            continue;
        }
        auto* task = new MyRun();
        task->setThemeData(theme.preImage, theme.themeId, folder, number, list, categoryId, theme.isNew);
        // Connected before the start, because a short task could finish first. The task emits from
        // a pool thread, so the slot call is queued to the thread of the service.
        connect(task, &MyRun::signal_preThemeDownloadFinished, this, &ThemeManager::slot_preThemeDownloadFinished);
        m_threadPool->start(task, 0);
    }
}

void ThemeManager::slot_preThemeDownloadFinished(
    const QString& fileName, int number, const ThemeCategoryList& themeList, int categoryId, int isNew)
{
    qDebug() << "ThemeManager: preview stored" << fileName << number;
    // Passed on under the service's own signal, so receivers need no link to the short-lived task.
    emit signal_preThemeDownloadFinished(fileName, number, themeList, categoryId, isNew);
}
