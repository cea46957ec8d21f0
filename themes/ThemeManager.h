#pragma once
#include "KeyImgUrl.h"
#include "ThemeCategory.h"
#include "ThemeCategoryList.h"
#include "ThemeItem.h"
#include "WidgetStyleInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkReply;
class QThread;
class QThreadPool;
class QWidget;

// The browser cache folder, root of the skin cache and of the classroom's caches. Set once by the first
// ThemeManager::getInstance(); empty before. Tests set it to a folder of their own.
extern QString cachePath;

// The one skin service of the native classroom: class information for the skin requests, the catalogue with
// its pictures, applying a skin (items, images, style sheets) and the remembered and forced skin.
// GUI thread only; downloads run on the pool or on threads of their own and report back queued.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    static ThemeManager* getInstance();

    // The address of a skin request: the "theme" service, the class and student path, then path.
    static QString skinRequestUrl(const QString& classId, const QString& userId, const QString& path);

    void setKeyWidgets(QMap<QString, WidgetStyleInfo> keyWidgets);
    void setClassInfo(const QString& classId, const QString& userId, const QString& authorization);

    // Cache folders. DeleteDirectory empties the folder at a full path and keeps it; the other two work on a
    // name below cachePath. With an empty cachePath none of them touches the disk.
    bool DeleteDirectory(const QString& path);
    void DeleteDir(const QString& name);
    void CreateThemeImgDir(const QString& name);

    // Catalogue.
    void DownloadThemeCategoryImg(const QList<ThemeCategory>& list);
    void DownloadThemeListImg(const ThemeCategoryList& list, int categoryId);

    // Remembered and forced skin.
    void requestForceTheme();
    void historyThemeIdFileExist();
    void historyThemeIdFileExist(int themeId);

    // Applying a skin.
    void clearItems();
    bool initThemeItems(const QByteArray& body);
    void addItem(ThemeItem& item);
    void getThemeImageResources(QMap<QString, ThemeItem*> items);
    void DownloadThemeImageResources(const QList<KeyImgUrl>& images);
    void terminateDownloadThread();
    // Image download threads started and not ended yet.
    int downloadThreadCount() const { return m_ResThreadList.size(); }

    // Style sheets.
    void setThemeStyle(QMap<QString, ThemeItem*> items);
    static QString dealThemeColor(QString color);

    // Class information of the skin requests; read and written by the classroom and the picker too.
    QString m_classId;
    QString m_userId;
    QString m_authorization;
    bool m_cancelUpdate = false;
    bool m_isSkinning = false;

    static ThemeManager* m_instance;

signals:
    void signal_preThemeIsExist(QString file, int number, ThemeCategoryList themeList, int categoryId, int isNew);
    void signal_preThemeDownloadFinished(
        QString fileName, int number, ThemeCategoryList themeList, int categoryId, int isNew);
    void signal_setThemeStyle(QMap<QString, WidgetStyleInfo>);
    void signal_updatingTheme(int progresss);
    void signal_skinningProcess(int progress);
    void signal_themeLoadError(int themeId);
    // One page of a category's skins; categoryId is the category that was asked for.
    void signal_themeNum(int themeNum, int curPage, int totalPage, ThemeCategoryList themeCategoryList, int categoryId);
    void signal_defaultTheme();

public slots:
    void slot_themeCategoryListRequest(int categoryId, int page);
    void slot_preThemeDownloadFinished(
        const QString& fileName, int number, const ThemeCategoryList& themeList, int categoryId, int isNew);
    void slot_themeInfoListRequest(int themeId);
    void slot_downloadResourceImageReplyFinished(const QString& imagePath, const QString& key);
    void slot_downloadResourceImageError();

private:
    explicit ThemeManager(QWidget* parent = nullptr);
    ~ThemeManager() override;

    // Sends a skin request with the "Authorization" header; the reply reaches handler on the GUI thread.
    void getSkinRequest(
        const QString& url, const QMap<QString, QString>& query, std::function<void(QNetworkReply*)> handler);
    struct SkinReply
    {
        bool ok = false; // status 200 and no transfer error
        int status = 0;
        QByteArray body;
    };
    // Reads a reply, reports its status under event and writes the local line of a failed request.
    static SkinReply readReply(QNetworkReply* reply, const QString& event);
    void onPageReply(QNetworkReply* reply, int categoryId);
    void onItemsReply(QNetworkReply* reply, int themeId, quint64 request);
    void onForceReply(QNetworkReply* reply);
    void stopDownloads();
    void startImageDownload(const KeyImgUrl& image, const QString& fileName, const QString& folder);
    void writeIdFile(const QString& fileName, int themeId);
    void requestSkinsOfLines(const QList<int>& ids);
    QString styleFragment(const QString& key, const ThemeItem* item, bool* refused) const;

    QThreadPool* m_threadPool;
    QMap<QString, ThemeItem*> m_themeItems;
    QMap<QString, WidgetStyleInfo> m_keyWidgets;
    QMap<QString, WidgetStyleInfo> m_builtInKeyWidgets; // as the classroom handed them over
    int m_themeId = 0;
    int m_resImgCount = 0;
    int m_resImgExistCount = 0;
    int m_resImgDownloadCount = 0;
    QMutex m_mutex;
    QList<QThread*> m_ResThreadList;
    bool m_loadErrorReported = false;

    // The current skin request; results of earlier ones carry an older number and are dropped.
    quint64 m_request = 0;
    // Images being downloaded for the current request: final path to every key waiting for it.
    QMap<QString, QStringList> m_pendingImages;
};
