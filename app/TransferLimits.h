#pragma once
#include <QtGlobal>

class QNetworkReply;

// The limits every transfer from a school's or vendor's server runs under, so a host that never answers, drips
// its answer or sends without end fails in bounded time and space. LUMO_TRANSFER_CONNECT_MS and
// LUMO_TRANSFER_LOW_SPEED_MS replace the two times in milliseconds (tests).
class TransferLimits
{
public:
    TransferLimits() = delete;

    // Until the answer's head has arrived.
    static int connectMs();
    // A window in which fewer than LowSpeedBytesPerSecond per second arrive ends the transfer.
    static int lowSpeedWindowMs();
    static constexpr int LowSpeedBytesPerSecond = 1024;
    // The largest answer of a service (texts, lists); a bigger one is a failed transfer.
    static constexpr qint64 AnswerBodyCap = 8LL * 1024 * 1024;
    // What a bounded transfer holds in memory before its reader takes it.
    static constexpr qint64 ReadAheadBytes = 1024 * 1024;

    // Aborts reply (it finishes with OperationCanceledError) once it breaks the connect or low-speed limit, or
    // when maxBytes is above 0 and more arrive or are announced; such a reply reads ahead only ReadAheadBytes,
    // so its reader takes the data as they arrive (readyRead). Call on the reply's thread right after the
    // request was sent.
    static void watch(QNetworkReply* reply, qint64 maxBytes = 0);
    // For a reader that counts what arrived: aborts reply and answers false once received is above maxBytes (the
    // network layer tells its progress only now and then, too late for a fast host).
    static bool took(QNetworkReply* reply, qint64 received, qint64 maxBytes);
    // True when the finished reply's body, received bytes as they arrived, is shorter than its declared length.
    static bool cutShort(const QNetworkReply* reply, qint64 received);
};
