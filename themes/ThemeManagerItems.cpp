// Applying one skin: its items, its images in the cache, then its style sheets.
#include "ThemeManager.h"

#include "CLocalLog.h"
#include "DownloadThemeResThread.h"
#include "ThemeFiles.h"
#include "reportLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>

namespace {

// This id gets signal_defaultTheme in addition to the normal request for its items, not instead of
// it.
constexpr int kDefaultThemeId = 2000;

} // namespace

// First step of applying a skin. onItemsReply() parses the items, getThemeImageResources() picks
// out the images, DownloadThemeImageResources() finds or fetches them, and setThemeStyle() runs
// once each image has its path.
void ThemeManager::slot_themeInfoListRequest(int themeId)
{
    // A new request: whatever an earlier one still has running is stopped and its late results dropped.
    stopDownloads();
    // The handler keeps this copy and compares it with the member later: if request 5 has begun,
    // the reply to request 4 no longer matches.
    const quint64 request = ++m_request;
    m_loadErrorReported = false;
    if (themeId == kDefaultThemeId) {
        reportLog::qos(QStringLiteral("app_theme_themeManager_defaultTheme"),
            QStringLiteral("defaultThemeId: %1").arg(kDefaultThemeId));
        emit signal_defaultTheme();
    }
    clearItems();
    if (m_isSkinning)
        emit signal_skinningProcess(30);
    const QString url = skinRequestUrl(m_classId, m_userId, QStringLiteral("theme/v2/%1/pcapp").arg(themeId));
    reportLog::qos(QStringLiteral("app_theme_themeManager_slot_themeInfoListRequest"),
        QStringLiteral("themeId: %1, url: %2").arg(themeId).arg(url));
    getSkinRequest(url, {}, [this, themeId, request](QNetworkReply* reply) { onItemsReply(reply, themeId, request); });
}

void ThemeManager::onItemsReply(QNetworkReply* reply, int themeId, quint64 request)
{
    // Read before the number is compared, so the outcome of a replaced request is still reported.
    const SkinReply result = readReply(reply, QStringLiteral("app_theme_themeManager_slot_themeInfoListRequest"));
    if (request != m_request)
        return; // a later request has begun meanwhile
    const bool parsed = result.ok && initThemeItems(result.body);
    if (!parsed) {
        emit signal_themeLoadError(themeId);
        reportLog::qos(
            QStringLiteral("app_theme_themeManager_signal_themeLoadError"), QStringLiteral("themeId: %1").arg(themeId));
        // readReply() has already logged a failed transfer; this line is for a 200 reply whose
        // body could not be used.
        if (result.ok)
            CLocalLog::ShareInstance()->log(QStringLiteral("requestThemeCategory failed! no skin items in the reply"));
        return;
    }
    CLocalLog::ShareInstance()->log(QStringLiteral("requestThemeCategory success!"));
    CreateThemeImgDir(QStringLiteral("ThemeItems"));
    // Set only after the items were parsed, so a failed request leaves the previous id in place.
    // The folder name, the history file and the later reports all use it.
    m_themeId = themeId;
    // The map is passed by value but holds pointers, so both copies refer to the same items.
    getThemeImageResources(m_themeItems);
}

// The map owns its items. Pointers taken from it earlier are dangling after this call.
void ThemeManager::clearItems()
{
    qDeleteAll(m_themeItems);
    m_themeItems.clear();
}

// The old items are gone even when this returns false. An empty "data" array is a success: the
// skin then has no images and goes straight to setThemeStyle().
bool ThemeManager::initThemeItems(const QByteArray& body)
{
    clearItems();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    if (!data.isArray())
        return false;
    for (const QJsonValue& element : data.toArray()) {
        // An element that is no object reads as empty strings and becomes a colour item under the
        // empty key. Only the text "img" makes an image; any other type is taken as a colour.
        const QJsonObject o = element.toObject();
        ThemeItem item;
        const QString value = o.value(QStringLiteral("value")).toString();
        item.type = o.value(QStringLiteral("type")).toString() == QLatin1String("img") ? 0 : 1;
        if (item.type == 0)
            item.imgUrl = value;
        else
            item.color = value;
        item.skey = o.value(QStringLiteral("skey")).toString();
        addItem(item);
    }
    return true;
}

void ThemeManager::addItem(ThemeItem& item)
{
    // When a key occurs twice the later item wins. The earlier one is freed here because insert()
    // would only overwrite its pointer.
    delete m_themeItems.value(item.skey, nullptr);
    m_themeItems.insert(item.skey, new ThemeItem(item));
}

void ThemeManager::getThemeImageResources(QMap<QString, ThemeItem*> items)
{
    // The three counters belong to one skin and are reset together, as the end of the downloads is
    // found by comparing them.
    m_resImgCount = 0;
    m_resImgExistCount = 0;
    m_resImgDownloadCount = 0;
    QList<KeyImgUrl> images;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value()->type != 0)
            continue;
        images.append(KeyImgUrl { it.value()->skey, it.value()->imgUrl });
        // Counts keys, not files: two keys that share one URL count as two.
        ++m_resImgCount;
    }
    DownloadThemeImageResources(images);
}

void ThemeManager::DownloadThemeImageResources(const QList<KeyImgUrl>& images)
{
    // The skin is remembered once its items are known, before any of its images has been fetched.
    historyThemeIdFileExist(m_themeId);
    const QString folder = QStringLiteral("ThemeItems/") + QString::number(m_themeId);
    CreateThemeImgDir(folder);
    reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeImageResources"),
        QStringLiteral("imageResNum: %1").arg(images.size()));
    m_pendingImages.clear();
    if (images.isEmpty()) {
        // Colours only: nothing to fetch.
        setThemeStyle(m_themeItems);
        return;
    }
    if (cachePath.isEmpty())
        return;

    // Which images are cached and which have to be fetched; one download per file.
    QList<QPair<KeyImgUrl, QString>> downloads;
    // Say keys a and b share one URL and c is cached. The image count is 3 and the existing count
    // 1; one download is queued, with a and b both waiting for its path. Its single report then
    // adds 2, which equals 3 - 1, and the skin is complete.
    for (const KeyImgUrl& image : images) {
        const QString fileName = ThemeFiles::resourceFileName(image.imgUrl);
        const QString imagePath = ThemeFiles::cacheFile(folder + QLatin1Char('/') + fileName);
        reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeImageResources"),
            QStringLiteral("url: %1, imagePath: %2").arg(image.imgUrl, imagePath));
        if (QFileInfo(imagePath).isFile()) {
            reportLog::qos(QStringLiteral("app_theme_themeManager_ThemeImageResExists"),
                QStringLiteral("ImageResPath: %1").arg(imagePath));
            {
                QMutexLocker lock(&m_mutex);
                ++m_resImgExistCount;
            }
            if (ThemeItem* item = m_themeItems.value(image.key, nullptr))
                item->imgPath = imagePath;
            continue;
        }
        if (!m_pendingImages.contains(imagePath))
            downloads.append({ image, fileName });
        m_pendingImages[imagePath].append(image.key);
    }
    if (m_resImgExistCount == m_resImgCount) {
        reportLog::qos(QStringLiteral("app_theme_themeManager_ThemeImageResAllExist"),
            QStringLiteral("themeId: %1").arg(m_themeId));
        setThemeStyle(m_themeItems);
        return;
    }
    // Started only after the loop, when the counters and the lists of waiting keys are complete.
    for (const auto& download : downloads)
        startImageDownload(download.first, download.second, folder);
}

void ThemeManager::startImageDownload(const KeyImgUrl& image, const QString& fileName, const QString& folder)
{
    // The worker has no parent because Qt does not move an object with a parent to another thread.
    auto* worker = new DownloadThemeResThread();
    auto* thread = new QThread();
    worker->moveToThread(thread);
    m_ResThreadList.append(thread);
    // Captured by value: a result is delivered through the event loop and may arrive when
    // m_request has already moved on.
    const quint64 request = m_request;
    connect(worker, &DownloadThemeResThread::signal_downloadResourceImageReplyFinished, this,
        [this, request](const QString& imagePath, const QString& key) {
            if (request == m_request)
                slot_downloadResourceImageReplyFinished(imagePath, key);
        });
    connect(worker, &DownloadThemeResThread::signal_downloadResourceImageError, this, [this, request] {
        if (request == m_request)
            slot_downloadResourceImageError();
    });
    // The worker now belongs to the new thread, so its slot runs there and not on the thread that
    // called start().
    connect(thread, &QThread::started, worker, &DownloadThemeResThread::startThreadSlot);
    // The worker is released when its thread finishes, so nothing else has to keep track of it.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // A thread that ended by itself leaves the list; one that terminateDownloadThread deleted never gets here.
    connect(thread, &QThread::finished, thread, [this, thread] {
        // The thread object lives on the thread that created it, so this runs there and the list
        // is not changed from the download thread.
        m_ResThreadList.removeAll(thread);
        thread->deleteLater();
    });
    // The worker must have its data before the thread starts, since started triggers the download
    // at once.
    worker->setThemeData(image.imgUrl, fileName, folder, image.key);
    thread->start();
}

void ThemeManager::slot_downloadResourceImageReplyFinished(const QString& imagePath, const QString& key)
{
    // Every key that waits for this file gets it; a path nobody waits for counts for key alone.
    QStringList keys = m_pendingImages.take(imagePath);
    if (keys.isEmpty())
        keys.append(key);
    for (const QString& waiting : keys) {
        {
            QMutexLocker lock(&m_mutex);
            ++m_resImgDownloadCount;
        }
        if (ThemeItem* item = m_themeItems.value(waiting, nullptr))
            item->imgPath = imagePath;
    }
    // Each image key was counted either as existing or as waiting for a path, so equality means
    // that none is outstanding. With five images of which two were cached, this returns until
    // three keys have been served.
    if (m_resImgDownloadCount != m_resImgCount - m_resImgExistCount)
        return;
    reportLog::qos(QStringLiteral("app_theme_themeManager_ResourceImageAllDownload"),
        QStringLiteral("themeId: %1").arg(m_themeId));
    emit signal_updatingTheme(60);
    if (m_isSkinning)
        emit signal_skinningProcess(60);
    setThemeStyle(m_themeItems);
}

void ThemeManager::slot_downloadResourceImageError()
{
    reportLog::qos(QStringLiteral("app_theme_themeManager_slot_downloadResourceImageError"),
        QStringLiteral("themeId: %1").arg(m_themeId));
    // Several images of one skin can fail; only the first failure of a request is signalled.
    if (m_loadErrorReported)
        return;
    // Set before the signal: its receiver may run a modal box whose retry starts (and clears this for) a new request.
    m_loadErrorReported = true;
    emit signal_themeLoadError(m_themeId);
}

// Blocks the caller until each running thread has ended, because destroying a QThread that still
// runs aborts the program. Threads that ended by themselves take themselves off the list before
// their deferred deletion, so no entry is deleted twice.
void ThemeManager::stopDownloads()
{
    for (int i = m_ResThreadList.size() - 1; i >= 0; --i) {
        QThread* thread = m_ResThreadList.at(i);
        if (thread && !thread->isFinished()) {
            thread->quit();
            thread->wait();
        }
        delete thread;
    }
    m_ResThreadList.clear();
    m_pendingImages.clear();
}

// Cancels without starting another request. The new number also makes a reply with skin items that
// is still on its way be ignored.
void ThemeManager::terminateDownloadThread()
{
    reportLog::qos(QStringLiteral("app_theme_themeManager_terminateDownloadThread"), QString());
    stopDownloads();
    // Whatever the stopped threads had already sent belongs to no request now.
    ++m_request;
}

// Despite the shared name, this overload writes the remembered id, while the one without an
// argument reads it and requests the skin.
void ThemeManager::historyThemeIdFileExist(int themeId)
{
    writeIdFile(QStringLiteral("historyThemeId.txt"), themeId);
}

// Keeps one id per file, replacing what was there. An existing file gets a line break after the id
// and a new one does not; readIdFile() trims its lines, so both read the same. If the file cannot
// be opened, the id is silently not kept.
void ThemeManager::writeIdFile(const QString& fileName, int themeId)
{
    const QString path = ThemeFiles::cacheFile(fileName);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.exists()) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(themeId) + '\n');
    } else if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write(QByteArray::number(themeId));
    }
}
