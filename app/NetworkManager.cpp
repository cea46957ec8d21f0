/*
 * Runs HTTP transfers and hands their outcome back as signals. Get() and Post() go through
 * startWorker(), which packs a copy of the request into a Transfer for a detached thread;
 * runTransfer() does the call there and then asks the registry whether the manager's serial is
 * still live before it touches the manager or the reply. The Get() overload for a QNetworkRequest
 * and UploadFile() use Qt's own access manager instead, and UploadFile_Qiniu() gives a work object
 * its own QThread. m_uploads holds those pairs until the thread ends or the destructor stops it.
 */
#include "NetworkManager.h"

#include "CCurlNetworkReply.h"
#include "CHttpClient.h"
#include "NetRequestData.h"
#include "NetworkReply_Qiniu.h"
#include "Util.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace {

// The live managers, by serial number (an address can be reused by a later manager). Never freed: detached
// workers may still consult it while the process ends.
struct ManagerRegistry
{
    // Guards live and nextSerial, and is held while a worker delivers its result.
    std::mutex mutex;
    std::unordered_set<quint64> live;
    quint64 nextSerial = 1;
    // Counted apart from the mutex, so asking for it does not wait for a delivery.
    std::atomic<int> workers { 0 };
};

ManagerRegistry& registry()
{
    static ManagerRegistry* instance = new ManagerRegistry;
    return *instance;
}

struct Transfer
{
    quint64 serial = 0;
    // Raw pointers: the manager and its child reply may be gone before the transfer ends, so both
    // are used only after the live check.
    NetworkManager* manager = nullptr;
    CCurlNetworkReply* reply = nullptr;
    std::shared_ptr<NetRequestData> request;
    bool post = false;
    std::string body;
};

void runTransfer(Transfer transfer)
{
    {
        // The inner block ends before the count is lowered, so the client, the response and the
        // request copy are gone by then.
        CHttpClient client;
        const QString url = transfer.request->getUrl().toString(QUrl::FullyEncoded);
        qDebug().noquote() << "\n---url : " + url;
        CHttpClient::Headers headers;
        const QMap<QByteArray, QByteArray> all = transfer.request->allHeaders();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            headers[it.key().toStdString()] = it.value().toStdString();

        std::string response;
        const std::string address = url.toStdString();
        const int code = transfer.post ? client.Posts(address, headers, transfer.body, response, nullptr)
                                       : client.Gets(address, headers, response, nullptr);

        ManagerRegistry& reg = registry();
        // The destructor takes the same mutex to remove the serial, so it waits until this
        // delivery is over. A slot called directly would run with the mutex held.
        std::lock_guard<std::mutex> lock(reg.mutex);
        if (reg.live.count(transfer.serial)) {
            // The whole body: a picture's bytes go past its first zero byte.
            transfer.reply->writeString(QByteArray(response.data(), int(response.size())));
            // Opening clears the device's error text, so it comes before the error is set.
            transfer.reply->open(QIODevice::ReadOnly);
            transfer.reply->setError(code, int(client.responseCode()));
            if (transfer.post)
                emit transfer.manager->postResult(transfer.reply);
            else
                emit transfer.manager->getResult(transfer.reply);
        }
        transfer.request.reset();
    }
    registry().workers.fetch_sub(1);
}

} // namespace

NetworkManager::NetworkManager(QObject* parent)
    : QObject(parent)
{
    ManagerRegistry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    m_serial = reg.nextSerial++;
    reg.live.insert(m_serial);
}

NetworkManager::~NetworkManager()
{
    {
        ManagerRegistry& reg = registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        // First of all steps: from here on no worker touches this object, whose child replies go
        // with it.
        reg.live.erase(m_serial);
    }
    std::lock_guard<std::mutex> lock(m_uploadMutex);
    for (auto it = m_uploads.begin(); it != m_uploads.end(); ++it) {
        QThread* thread = it.key();
        disconnect(thread, &QThread::finished, this, nullptr);
        if (thread->isRunning()) {
            // quit() takes effect once doWork() has returned to the event loop, so wait() can last
            // as long as the upload.
            thread->quit();
            thread->wait();
        }
        it.value()->deleteLater();
        thread->deleteLater();
    }
    m_uploads.clear();
}

int NetworkManager::runningWorkers()
{
    return registry().workers.load();
}

bool NetworkManager::Get(NetRequestData& request)
{
    return startWorker(request, nullptr);
}

bool NetworkManager::Post(NetRequestData& request, const QByteArray& body)
{
    // A pointer, even to an empty body, marks the transfer as a POST.
    return startWorker(request, &body);
}

bool NetworkManager::startWorker(NetRequestData& request, const QByteArray* body)
{
    auto* reply = new CCurlNetworkReply(this);
    Transfer transfer;
    transfer.serial = m_serial;
    transfer.manager = this;
    transfer.reply = reply;
    // The worker owns this copy, so the caller may change or free its request right after the
    // call.
    transfer.request = request.createAndCopy();
    transfer.post = body != nullptr;
    if (body)
        transfer.body = body->constData(); // text up to the first zero byte

    // Raised before the thread exists, since the worker lowers it at its end; the handler below
    // takes it back when no thread came.
    registry().workers.fetch_add(1);
    try {
        std::thread(runTransfer, std::move(transfer)).detach();
    } catch (const std::system_error& e) {
        registry().workers.fetch_sub(1);
        qDebug() << "NetworkManager: cannot start a request thread:" << e.what();
        // Deliver the failure later, as a transfer that could not start, so the caller's handler still runs.
        reply->open(QIODevice::ReadOnly);
        reply->setError(CURLE_FAILED_INIT, 0);
        const bool post = body != nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, reply, post] {
                if (post)
                    emit postResult(reply);
                else
                    emit getResult(reply);
            },
            Qt::QueuedConnection);
    }
    // Also true when no thread could be started: that failure arrives through the signal.
    return true;
}

bool NetworkManager::Get(std::shared_ptr<QNetworkRequest> request)
{
    if (!request)
        return false;
    auto* accessManager = new QNetworkAccessManager(this);
    if (Util_IsCurrentInMainThread()) {
        slot_connectGetResultSignal(accessManager);
    } else {
        // Blocks until the slot has run, so finished is connected before the request goes out.
        QMetaObject::invokeMethod(this, "slot_connectGetResultSignal", Qt::BlockingQueuedConnection,
            Q_ARG(QNetworkAccessManager*, accessManager));
    }
    QNetworkReply* reply = accessManager->get(*request);
    // Ties the reply to the access manager, a child of this object, so both are freed with it.
    reply->setParent(accessManager);
    return true;
}

void NetworkManager::slot_connectGetResultSignal(QNetworkAccessManager* accessManager)
{
    connect(accessManager, &QNetworkAccessManager::finished, this, &NetworkManager::getResult, Qt::QueuedConnection);
}

bool NetworkManager::UploadFile(const QString& filePath, NetRequestData& request)
{
    const QFileInfo info(filePath);
    if (!info.exists()) {
        qDebug().noquote() << "uploadFile faild! file " + filePath + " not exist!";
        return false;
    }
    if (info.size() == 0) {
        qDebug().noquote() << "uploadFile faild! file " + filePath + " size 0!";
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "uploadFile faild! file " + filePath + " cannot opened!";
        return false;
    }
    auto* accessManager = new QNetworkAccessManager(this);
    connect(accessManager, &QNetworkAccessManager::finished, this, &NetworkManager::uploadFileResult);
    // Read whole, since post() sends after this function has returned and the file is closed.
    const QByteArray contents = file.readAll();
    file.close();

    const std::shared_ptr<QNetworkRequest> networkRequest = request.createRequest();
    QNetworkReply* reply = accessManager->post(*networkRequest, contents);
    reply->setParent(accessManager);
    connect(reply, &QNetworkReply::uploadProgress, this, &NetworkManager::uploadFileProgress);
    return true;
}

bool NetworkManager::UploadFile_Qiniu(const QString& localName, const QString& serverName)
{
    // Without a parent, because Qt does not move an object that has one to another thread.
    auto* work = new NetworkReply_Qiniu(localName, serverName);
    connect(
        work, &NetworkReply_Qiniu::workFinished, this, &NetworkManager::uploadFileResult_Qiniu, Qt::QueuedConnection);
    auto* thread = new QThread();
    work->moveToThread(thread);
    {
        std::lock_guard<std::mutex> lock(m_uploadMutex);
        // Entered before start(), so the finished handler finds the pair.
        m_uploads.insert(thread, work);
    }
    connect(thread, &QThread::started, work, &NetworkReply_Qiniu::doWork);
    // Upload threads end only when told to quit; one that ends early leaves the table and is deleted here.
    connect(
        thread, &QThread::finished, this,
        [this, thread] {
            std::lock_guard<std::mutex> lock(m_uploadMutex);
            if (NetworkReply_Qiniu* finishedWork = m_uploads.take(thread))
                finishedWork->deleteLater();
            thread->deleteLater();
        },
        Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
    return true;
}
