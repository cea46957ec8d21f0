#pragma once
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

// One HTTP request of the program: address, own query parameters, known headers and raw headers. The final
// address carries the process-wide public parameters wherever the request does not set the key itself.
class NetRequestData : public QObject
{
    Q_OBJECT
public:
    using KnownHeaders = QMap<QNetworkRequest::KnownHeaders, QVariant>;

    explicit NetRequestData(QString url, QObject* parent = nullptr);
    NetRequestData(QString url, const QMap<QString, QString>& query, QObject* parent = nullptr);
    NetRequestData(QString url, const KnownHeaders& known, QObject* parent = nullptr);
    NetRequestData(
        QString url, const QMap<QString, QString>& query, const KnownHeaders& known, QObject* parent = nullptr);

    void SetRawHeaders(QMap<QString, QString> headers);
    // A parentless copy for another thread.
    std::shared_ptr<NetRequestData> createAndCopy() const;

    static QString computeVc(QString version);
    // Sets the class's ids of the public parameters; returns the token of this setting.
    static quint64 setClassRoomIds(const QString& classId, const QString& studentId);
    // Clears them unless another setting has come since the one of this token.
    static void clearClassRoomIds(quint64 token);
    // A copy of the public parameters (built first when the cache is empty). Safe from any thread.
    static QMap<QString, QString> defaultPublicParams();

    // The final address; adds the public parameters into this request's own query parameters.
    QUrl getUrl();
    QString KnownHeaderKeyToString(QNetworkRequest::KnownHeaders header) const;
    QMap<QByteArray, QByteArray> allHeaders() const;
    void setHeader(std::shared_ptr<QNetworkRequest>& request) const;
    std::shared_ptr<QNetworkRequest> createRequest();

    QString url() const { return m_url; }
    QMap<QString, QString> queryParams() const { return m_query; }
    KnownHeaders knownHeaders() const { return m_knownHeaders; }
    QMap<QString, QString> rawHeaders() const { return m_rawHeaders; }

private:
    QString m_url;
    QMap<QString, QString> m_query;
    KnownHeaders m_knownHeaders;
    QMap<QString, QString> m_rawHeaders;
};
