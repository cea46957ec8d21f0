#pragma once
#include <QByteArray>
#include <QNetworkReply>

// The finished result of one libcurl transfer, handed out as a QNetworkReply: body, mapped error and status.
// It emits none of QNetworkReply's signals; it is complete when it is delivered.
class CCurlNetworkReply : public QNetworkReply
{
    Q_OBJECT
public:
    explicit CCurlNetworkReply(QObject* parent = nullptr);
    ~CCurlNetworkReply() override;

    virtual void writeString(QByteArray body);
    // The whole body, whatever has been read through the device before.
    virtual QByteArray readAll();

    void setError(int curlCode, int httpCode);
    using QNetworkReply::setError;

    // libcurl's result code as a network error (UnknownNetworkError for a code without an entry).
    static QNetworkReply::NetworkError errorForCurlCode(int curlCode);

    qint64 bytesAvailable() const override;

public slots:
    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QByteArray m_body;
    qint64 m_readPos = 0;
};
