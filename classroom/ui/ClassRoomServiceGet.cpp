/*
 * Sends a GET through a manager made for that one request and hands the caller a plain copy of the
 * reply. Two helpers encode ids for a path and judge picture addresses.
 */
#include "ClassRoomServiceGet.h"

#include "NetRequestData.h"
#include "NetworkManager.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

void ClassRoomServiceGet::send(QObject* context, NetRequestData& request, std::function<void(const Reply&)> handler)
{
    auto* manager = new NetworkManager();
    QPointer<QObject> receiver(context);
    QObject::connect(
        manager, &NetworkManager::getResult, manager,
        [manager, receiver, handler = std::move(handler)](QNetworkReply* reply) {
            if (receiver) {
                // Copied out of the network reply, so the handler never holds a pointer to it.
                // Without an HTTP answer the status is 0 and ok() is false.
                Reply result;
                result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                result.body = reply->readAll();
                result.error = static_cast<int>(reply->error());
                result.errorText = reply->errorString();
                handler(result);
            }
            reply->deleteLater();
            manager->deleteLater();
        },
        Qt::QueuedConnection);
    manager->Get(request);
}

QString ClassRoomServiceGet::segment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool ClassRoomServiceGet::pictureAddressAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}
