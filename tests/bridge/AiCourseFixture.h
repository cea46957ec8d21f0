#pragma once
// The AI-course page in the real helper, on our real-time SDK: the fixture of the AI-course page tests.
#include "BridgeFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>

// The AI-course page: every answer and event goes into S, and S into the title.
inline const char kRoomPage[] = R"(<title>{}</title><script>
var S = { answers: [], events: [], thrown: '' };
function t() { document.title = JSON.stringify(S); }
function cb(key) { return function (v) { S.answers.push([key, v]); t(); }; }
function call(method, params, key) {
  NaBridge.Quenta.CallNative(method, JSON.stringify(params), key === null ? null : cb(key));
}
function register() { NaBridge.Quenta.RegisterCallBack(function (e) { S.events.push(e); t(); }); }
function mark(m) { S.answers.push(['mark', m]); t(); }
t();
</script>)";

// The page side of the AI course in the real helper, on our real-time SDK (its journal and scenario).
class AiCourseRoom : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        journal_ = dir_.filePath("nimbra-journal");
        qputenv("LUMO_NIMBRA_JOURNAL", journal_.toLocal8Bit());
    }
    void TearDown() override
    {
        BridgeFixture::TearDown();
        qunsetenv("LUMO_NIMBRA_JOURNAL");
        qunsetenv("LUMO_NIMBRA_SCENARIO");
    }
    // Starts the helper (with the extra-info list, when given) and opens the page.
    void open(QJsonObject scenario, const std::string& html = kRoomPage, CefRefPtr<CefListValue> extraInfo = nullptr)
    {
        for (const char* key : { "stepMs", "enterMs", "teacherMs", "lessonMs" }) {
            if (!scenario.contains(key))
                scenario[key] = 1;
        }
        QFile file(dir_.filePath("nimbra-scenario.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(scenario).toJson());
        file.close();
        qputenv("LUMO_NIMBRA_SCENARIO", file.fileName().toLocal8Bit());
        ASSERT_TRUE(startHelper(extraInfo));
        page_ = trustedPage("/aicourse/", html);
        channel_->createBrowser(1, page_);
        ASSERT_TRUE(waitFor([&] { return !titles_.isEmpty(); }));
    }
    void js(const QString& code) { ASSERT_TRUE(channel_->executeJavaScript(1, code, page_)); }
    QJsonObject state() const
    {
        return titles_.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(titles_.last().toUtf8()).object();
    }
    // The answers filed under key, in arrival order.
    QJsonArray answers(const QString& key) const
    {
        QJsonArray out;
        for (const QJsonValue& a : state()["answers"].toArray()) {
            if (a.toArray().at(0).toString() == key)
                out.append(a.toArray().at(1));
        }
        return out;
    }
    bool waitAnswers(const QString& key, int n)
    {
        return waitFor([&] { return answers(key).size() >= n; }, 20000);
    }
    // Events of the page's event function whose message (as text) holds part.
    QJsonArray eventsWith(const QString& part) const
    {
        QJsonArray out;
        for (const QJsonValue& e : state()["events"].toArray()) {
            const QJsonValue m = e.toObject()["message"];
            const QString text
                = m.isString() ? m.toString() : QJsonDocument(m.toObject()).toJson(QJsonDocument::Compact);
            if (text.contains(part))
                out.append(e);
        }
        return out;
    }
    QStringList journal() const
    {
        QFile file(journal_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    int calls(const QString& call) const { return journal().filter("{\"call\":\"" + call + "\"").size(); }
    // Senders of the analytics records the collector got under id.
    QStringList senders(const std::string& id) const
    {
        QStringList out;
        ReceivedRecords records(collector_.requests());
        for (cJSON* record : records.all()) {
            if (ReceivedRecords::property(record, "event_id") == id)
                out << QString::fromStdString(ReceivedRecords::property(record, "sender"));
        }
        return out;
    }
    bool waitSender(const std::string& id, const QString& text, int n = 1)
    {
        return waitFor([&] { return senders(id).filter(text).size() >= n; }, 20000);
    }
    static QString enter(const char* info = R"({"roomId":"r1","token":"s3cret","userId":5})")
    {
        return QString("call('aiCourse/zov', {action: 1, info: '%1'}, 'zov1');").arg(info);
    }

    QString journal_;
    QString page_;
};
