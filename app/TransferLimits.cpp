/*
 * Bounds a network reply in time and in size. The watch function hangs two timers and several
 * signal handlers on the reply, and a broken limit ends in giveUp, which aborts it. Progress
 * signals feed a small shared record that the low-speed timer reads. The other two checks serve
 * readers that count the bytes themselves, during the transfer and after it.
 */
#include "TransferLimits.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {

// An unset, non-numeric, zero or negative variable yields the fallback, so "0" does not switch a
// limit off.
int settingMs(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

void giveUp(QNetworkReply* reply, const char* why)
{
    if (reply->isFinished())
        return;
    qDebug().noquote() << "transfer aborted:" << why << reply->url().toString(QUrl::RemoveQuery);
    reply->abort();
}

} // namespace

int TransferLimits::connectMs()
{
    return settingMs("LUMO_TRANSFER_CONNECT_MS", 10000);
}

int TransferLimits::lowSpeedWindowMs()
{
    return settingMs("LUMO_TRANSFER_LOW_SPEED_MS", 15000);
}

bool TransferLimits::took(QNetworkReply* reply, qint64 received, qint64 maxBytes)
{
    // Exactly maxBytes still passes; one byte more aborts.
    if (received <= maxBytes)
        return true;
    giveUp(reply, "answer too large");
    return false;
}

bool TransferLimits::cutShort(const QNetworkReply* reply, qint64 received)
{
    // A body the network layer unpacked has no declared length of its own.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool known = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Without a declared length the answer is false. 900 bytes of a declared 1000 are cut short,
    // 1000 of 1000 are not.
    return known && received < declared;
}

void TransferLimits::watch(QNetworkReply* reply, qint64 maxBytes)
{
    if (!reply || reply->isFinished())
        return;
    // Both timers are children of the reply and die with it.
    auto* head = new QTimer(reply);
    head->setSingleShot(true);
    QObject::connect(head, &QTimer::timeout, reply, [reply] { giveUp(reply, "no answer in time"); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, head, &QTimer::stop);
    if (maxBytes > 0) {
        // The network thread reads ahead only this far, so the bound holds however fast the host sends.
        reply->setReadBufferSize(ReadAheadBytes);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
            bool known = false;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && declared > maxBytes)
                giveUp(reply, "answer too large");
        });
    }
    head->start(connectMs());

    struct Window
    {
        qint64 atStart = 0;
        qint64 now = 0;
    };
    const auto window = std::make_shared<Window>();
    const int windowMs = lowSpeedWindowMs();
    // By default 1024 * 15000 / 1000 = 15360 bytes per window. The 64-bit product keeps windows
    // above about 2.09 million ms from overflowing int.
    const qint64 needed = qMax<qint64>(1, qint64(LowSpeedBytesPerSecond) * windowMs / 1000);
    auto* speed = new QTimer(reply);
    QObject::connect(speed, &QTimer::timeout, reply, [reply, window, needed] {
        // The timer repeats, and its first window also covers the wait for the head.
        if (window->now - window->atStart < needed)
            giveUp(reply, "too slow");
        window->atStart = window->now;
    });
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, window, maxBytes](qint64 received, qint64) {
            window->now = received;
            if (maxBytes > 0 && received > maxBytes)
                giveUp(reply, "answer too large");
        });
    // A finished reply may live on until its owner deletes it, so both timers stop here.
    QObject::connect(reply, &QNetworkReply::finished, speed, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::finished, head, &QTimer::stop);
    speed->start(windowMs);
}
