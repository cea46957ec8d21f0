#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class NetRequestData;
class QObject;
class QUrl;

// One GET of the classroom screen to a school service: a parentless NetworkManager of its own, whose result
// comes back on the GUI thread; the reply and the manager are released after the handler, also when the
// context is gone by then (the handler is then not run).
class ClassRoomServiceGet
{
public:
    struct Reply
    {
        int status = 0;
        int error = 0;
        QByteArray body;
        QString errorText;
        bool ok() const { return status == 200 && error == 0; }
    };

    static void send(QObject* context, NetRequestData& request, std::function<void(const Reply&)> handler);

    // An id as one path segment, whatever it holds ("a/b" becomes "a%2Fb"; numbers stay as they are).
    static QString segment(const QString& id);

    // Whether a picture may be fetched from this address: https, or http on a loopback host.
    static bool pictureAddressAllowed(const QUrl& url);
};
