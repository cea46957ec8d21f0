#pragma once
#include <QObject>
#include <QString>

class QThread;

// The work object of one upload through the upload framework; it runs on an upload thread of its own and
// carries the result (code and the framework's answer text) in workFinished.
class NetworkReply_Qiniu : public QObject
{
    Q_OBJECT
public:
    NetworkReply_Qiniu(const QString& localName, const QString& serverName, QObject* parent = nullptr);
    ~NetworkReply_Qiniu() override;

    int code() const { return m_code; }
    QString message() const { return m_message; }

    // The framework's result as the upload's code: -1 (no status of its own) becomes 101.
    static int codeForResult(int result);

signals:
    void workFinished(NetworkReply_Qiniu* reply);

public slots:
    void doWork();

private:
    QString m_message;
    int m_code = 200;
    QThread* m_home = nullptr;
};
