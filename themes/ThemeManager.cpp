/*
 * Holds the lazily created skin service and the plumbing its other parts build on: the cache root,
 * request addresses, authorised GET requests, reply evaluation and cache folders. A caller builds
 * an address with skinRequestUrl(), hands it to getSkinRequest(), and its handler passes the reply
 * through readReply(). setClassInfo() has to come before a request, because the ids and the header
 * value are read while the request is built. The constructor fills the global cachePath, so cache
 * paths resolve only after the first getInstance().
 */
#include "ThemeManager.h"

#include "CConfigJson.h"
#include "CLocalLog.h"
#include "FileManager.h"
#include "NetRequestData.h"
#include "NetworkManager.h"
#include "ThemeFiles.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QThreadPool>
#include <QUrl>

QString cachePath;
ThemeManager* ThemeManager::m_instance = nullptr;

ThemeManager* ThemeManager::getInstance()
{
    // The check takes no lock, so the first call must not race with one from another thread.
    if (!m_instance)
        m_instance = new ThemeManager();
    return m_instance;
}

ThemeManager::ThemeManager(QWidget*)
    : QObject(nullptr)
    , m_threadPool(new QThreadPool())
{
    // Queued signals look their argument types up by name at run time and are dropped if the name
    // is unknown. The map's name has no space after the comma because Qt normalises signatures
    // that way.
    qRegisterMetaType<ThemeCategoryList>("ThemeCategoryList");
    qRegisterMetaType<WidgetStyleInfo>("WidgetStyleInfo");
    qRegisterMetaType<QMap<QString, WidgetStyleInfo>>("QMap<QString,WidgetStyleInfo>");
    // Category pictures and previews share these four threads and queue beyond that; the images of
    // a skin run on threads of their own.
    m_threadPool->setMaxThreadCount(4);

    char buffer[1024] = {};
    Browla_GetCachePath(buffer, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = '\0';
    cachePath = QString::fromUtf8(buffer);
    cachePath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qDebug() << "ThemeManager: cache path" << cachePath;
}

ThemeManager::~ThemeManager()
{
    clearItems();
}

// An id such as "a/b" is sent as "a%2Fb" and stays one segment, while path is appended as it is
// and may hold slashes.
QString ThemeManager::skinRequestUrl(const QString& classId, const QString& userId, const QString& path)
{
    QString base = CConfigJson::ShareInstance()->serviceByKey(QStringLiteral("theme"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The ids are path segments, whatever they hold.
    return base + QStringLiteral("/rest/classroomgw/api/noncore/class/")
        + QString::fromLatin1(QUrl::toPercentEncoding(classId)) + QStringLiteral("/student/")
        + QString::fromLatin1(QUrl::toPercentEncoding(userId)) + QLatin1Char('/') + path;
}

void ThemeManager::setKeyWidgets(QMap<QString, WidgetStyleInfo> keyWidgets)
{
    m_keyWidgets = keyWidgets;
    m_builtInKeyWidgets = keyWidgets;
}

void ThemeManager::setClassInfo(const QString& classId, const QString& userId, const QString& authorization)
{
    reportLog::qos(QStringLiteral("app_theme_themeManager_setClassInfo"),
        QStringLiteral("classId: %1, userId: %2").arg(classId, userId));
    m_classId = classId;
    m_userId = userId;
    m_authorization = authorization;
}

void ThemeManager::getSkinRequest(
    const QString& url, const QMap<QString, QString>& query, std::function<void(QNetworkReply*)> handler)
{
    NetRequestData request(url, query);
    request.SetRawHeaders({ { QStringLiteral("Authorization"), m_authorization } });
    // Each request has its own manager without a parent; the lambda below disposes of it together
    // with the reply.
    auto* manager = new NetworkManager();
    connect(
        manager, &NetworkManager::getResult, this,
        [manager, handler](QNetworkReply* reply) {
            // The reply is released once the handler is done, so a handler must copy what it needs
            // and not keep the pointer.
            handler(reply);
            if (reply)
                reply->deleteLater();
            manager->deleteLater();
        },
        Qt::QueuedConnection);
    manager->Get(request);
}

ThemeManager::SkinReply ThemeManager::readReply(QNetworkReply* reply, const QString& event)
{
    SkinReply result;
    // A null reply counts as an unknown network error with status 0, so handlers need no null
    // check of their own.
    const int error = reply ? int(reply->error()) : int(QNetworkReply::UnknownNetworkError);
    if (reply) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
    }
    reportLog::qos(event, QStringLiteral("error:%1 httpCode:%2").arg(error).arg(result.status));
    // Both tests are needed: a 204 has no error but is not ok, and a transfer that broke off after
    // its 200 header is not ok either.
    result.ok = result.status == 200 && error == QNetworkReply::NoError;
    if (!result.ok) {
        // The bytes live in a local because the log call takes a bare pointer into them.
        const QByteArray text = reply ? reply->errorString().toUtf8() : QByteArray("no reply");
        CLocalLog::ShareInstance()->log(
            "requestThemeCategory failed! code:%d, msg=%s", result.status, text.constData());
    }
    return result;
}

namespace {

// Removes everything below folder without following links; entries that cannot go are left behind.
void removeContents(const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // isDir() is also true for a link to a folder, so the link test makes such an entry be
        // removed itself instead of entered.
        if (entry.isDir() && !entry.isSymLink()) {
            removeContents(path);
            QDir().rmdir(path);
        } else {
            QFile::remove(path);
        }
    }
}

} // namespace

bool ThemeManager::DeleteDirectory(const QString& path)
{
    qDebug() << "ThemeManager::DeleteDirectory" << path;
    reportLog::qos(QStringLiteral("app_theme_themeManager_DeleteDirectory"), QStringLiteral("path: %1").arg(path));
    const QFileInfo folder(path);
    // A link is refused here as well, so a folder elsewhere is not emptied through it. True means
    // that the contents were gone through, not that every entry could be removed.
    if (cachePath.isEmpty() || path.isEmpty() || !folder.isDir() || folder.isSymLink())
        return false;
    removeContents(path);
    return true;
}

void ThemeManager::DeleteDir(const QString& name)
{
    const QString folder = ThemeFiles::cacheFile(name);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        DeleteDirectory(folder);
    reportLog::qos(QStringLiteral("app_theme_themeManager_deleteDir"), QStringLiteral("fileName: %1").arg(name));
}

void ThemeManager::CreateThemeImgDir(const QString& name)
{
    const QString folder = ThemeFiles::cacheFile(name);
    // An existing entry is left as it is, so callers can ask for a folder before each use.
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        macos::makeFolder(QFile::encodeName(folder).toStdString(), false);
    reportLog::qos(
        QStringLiteral("app_theme_themeManager_CreateThemeImgDir"), QStringLiteral("fileName: %1").arg(name));
}
