#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace cefhost {

struct FetchResult
{
    bool ok = false;
    int httpStatus = 0;
    QByteArray body;
    QUrl finalUrl;
    int errorCode = 0;
    QString errorText;
};

// Fetches one document or script: file, http, https (certificate and host verified, no downgrade on redirect) and
// about:blank. The result always arrives later from the event loop; destroying the fetcher cancels it.
class DocumentFetcher : public QObject
{
    Q_OBJECT
public:
    // network is asked for only when an http(s) fetch needs it.
    DocumentFetcher(std::function<QNetworkAccessManager*()> network, int timeoutMs, QObject* parent = nullptr);
    ~DocumentFetcher() override;

    void fetch(const QUrl& url, std::function<void(const FetchResult&)> done);

    static int errorCodeFor(int networkError);

private:
    void finish(const FetchResult& result);

    std::function<QNetworkAccessManager*()> network_;
    int timeoutMs_;
    QPointer<QNetworkReply> reply_;
    std::function<void(const FetchResult&)> done_;
};

} // namespace cefhost
