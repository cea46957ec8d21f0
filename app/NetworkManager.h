#pragma once
#include <QMap>
#include <QNetworkReply>
#include <QObject>

#include <memory>
#include <mutex>

class NetRequestData;
class NetworkReply_Qiniu;
class QNetworkAccessManager;
class QNetworkRequest;
class QThread;

// Sends GET and POST requests, each on a detached worker thread of its own over CHttpClient; the result is a
// CCurlNetworkReply (a child of the manager) in getResult or postResult, emitted on the worker thread and only
// while the manager still exists. Connect with a receiver on your own thread (queued), never directly.
class NetworkManager : public QObject
{
    Q_OBJECT
public:
    explicit NetworkManager(QObject* parent = nullptr);
    ~NetworkManager() override;

    bool Get(NetRequestData& request);
    bool Post(NetRequestData& request, const QByteArray& body);

    bool UploadFile(const QString& filePath, NetRequestData& request);
    bool UploadFile_Qiniu(const QString& localName, const QString& serverName);

    // Worker threads of Get and Post that have not ended yet, in the whole process.
    static int runningWorkers();

signals:
    void getResult(QNetworkReply* replay);
    void postResult(QNetworkReply* replay);
    void uploadFileProgress(qlonglong sent, qlonglong total);
    void uploadFileResult(QNetworkReply* reply);
    void uploadFileProgress_Qiniu(qlonglong sent, qlonglong total);
    void uploadFileResult_Qiniu(NetworkReply_Qiniu* reply);

public slots:
    void slot_connectGetResultSignal(QNetworkAccessManager* accessManager);
    bool Get(std::shared_ptr<QNetworkRequest> request);

private:
    bool startWorker(NetRequestData& request, const QByteArray* body);

    std::mutex m_uploadMutex;
    QMap<QThread*, NetworkReply_Qiniu*> m_uploads;
    quint64 m_serial = 0;
};
