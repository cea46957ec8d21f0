/*
 * Builds and takes down the surroundings of one helper test, and gives tests ways to watch the
 * helper from outside. SetUp starts the three local servers before it puts their URLs into the
 * configuration, then writes that to the resources folder; startHelper is a separate call, so a
 * test can change config_ and write it again first. What the helper did is then read back from its
 * log files, from the records posted to the collector, or from its messages.
 */
#include "BridgeFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

void BridgeFixture::SetUp()
{
    RendererFixture::SetUp();
    LocalServer::Reply ok;
    collector_.setReply("POST", "/sa", ok);
    ASSERT_TRUE(pages_.start());
    ASSERT_TRUE(other_.start());
    ASSERT_TRUE(collector_.start());
    resources_ = home_.path() + "/Resources";
    QDir().mkpath(resources_);
    // Kept so that TearDown can put it back; an empty value and an unset variable look the same
    // here, and both end as unset.
    savedResources_ = qgetenv("LUMO_RESOURCES_DIR");
    qputenv("LUMO_RESOURCES_DIR", resources_.toLocal8Bit());
    config_
        = QJsonObject { { "version", "3.1.0" }, { "sensorsUrl", QString::fromStdString(collector_.baseUrl() + "/sa") },
              { "bridgeOrigins", QJsonArray { QString::fromStdString(pages_.baseUrl()) } } };
    writeConfig();
}

void BridgeFixture::TearDown()
{
    RendererFixture::TearDown();
    if (savedResources_.isEmpty())
        qunsetenv("LUMO_RESOURCES_DIR");
    else
        qputenv("LUMO_RESOURCES_DIR", savedResources_);
}

void BridgeFixture::writeConfig()
{
    QFile file(resources_ + "/config.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(config_).toJson());
}

bool BridgeFixture::startHelper(CefRefPtr<CefListValue> extraInfo, const QStringList& extraArguments)
{
    return start(extraInfo, QStringList { "--log-file=" + dir_.filePath("renderer.log") } + extraArguments);
}

QString BridgeFixture::trustedPage(const std::string& path, const std::string& html)
{
    pages_.setReply("GET", path, { 200, html, { { "Content-Type", "text/html" } } });
    return QString::fromStdString(pages_.baseUrl() + path);
}

QString BridgeFixture::otherPage(const std::string& path, const std::string& html)
{
    other_.setReply("GET", path, { 200, html, { { "Content-Type", "text/html" } } });
    return QString::fromStdString(other_.baseUrl() + path);
}

QString BridgeFixture::processLog() const
{
    QString text;
    const QDir logs(home_.logFolder());
    // The files are read anew on every call and joined in one text, so a caller can poll while the
    // helper writes; a file that can't be opened is skipped.
    for (const QString& name : logs.entryList({ "RENDER_Log_*.log" }, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

int BridgeFixture::logCount(const QString& text) const
{
    return processLog().count(text);
}

int BridgeFixture::events(const std::string& id, const char* sender) const
{
    ReceivedRecords records(collector_.requests());
    int n = 0;
    for (cJSON* record : records.all()) {
        // A null sender matches records of every sender.
        if (ReceivedRecords::property(record, "event_id") == id
            && (!sender || ReceivedRecords::property(record, "sender") == sender))
            ++n;
    }
    return n;
}

QString BridgeFixture::report(int timeoutMs)
{
    CefRefPtr<CefProcessMessage> message = take("openUrl", timeoutMs);
    // A timeout gives an empty string, the same as a message whose text is empty.
    return message ? QString::fromStdString(message->GetArgumentList()->GetString(0).ToString()) : QString();
}
