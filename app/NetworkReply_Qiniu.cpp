/*
 * Runs one upload on the thread the object was moved to and keeps the outcome for whoever receives
 * workFinished. The constructor remembers its own thread in m_home; doWork() calls upload_qiniu(),
 * stores code and text, moves the object back to that thread and then emits.
 */
#include "NetworkReply_Qiniu.h"

#include "CLocalLog.h"

#include <stowra/StowraUpload.h>

#include <QDebug>
#include <QThread>

#include <vector>

namespace {
constexpr int kAnswerBufferSize = 1024;
constexpr int kAnswerAnnounced = 256;
} // namespace

NetworkReply_Qiniu::NetworkReply_Qiniu(const QString& localName, const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_home(QObject::thread())
{
    setProperty("localName", localName);
    setProperty("serverName", serverName);
}

NetworkReply_Qiniu::~NetworkReply_Qiniu() = default;

int NetworkReply_Qiniu::codeForResult(int result)
{
    if (result == -1)
        return 101;
    return result;
}

void NetworkReply_Qiniu::doWork()
{
    const QString localName = property("localName").toString();
    const QString serverName = property("serverName").toString();
    CLocalLog::ShareInstance()->log(QStringLiteral("upload_callback begin"));

    // Filled with zeros, so an answer left unwritten reads as empty text.
    std::vector<char> answer(kAnswerBufferSize, '\0');
    const int result = upload_qiniu(
        localName.toUtf8().constData(), serverName.toUtf8().constData(), answer.data(), kAnswerAnnounced);
    CLocalLog::ShareInstance()->log("upload_callback end(%d)!", result);

    const int code = codeForResult(result);
    if (result != -1 && result != 200)
        qDebug() << "upload_error code:" << result;
    // Ends the text inside the buffer, as fromLatin1() reads up to a zero.
    answer.back() = '\0';
    m_code = code;
    m_message = QString::fromLatin1(answer.data());

    // Back to the thread that started the upload, so it can be deleted there once the upload thread has ended.
    if (m_home && m_home != QThread::currentThread())
        moveToThread(m_home);
    // Last, because the receiver's thread may delete the object from here on.
    emit workFinished(this);
}
