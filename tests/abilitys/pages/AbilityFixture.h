#pragma once

#include "BridgeFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QJsonObject& object, std::ostream* out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The real helper on a trusted page that reaches the abilities through NaBridge.Corvel. The page's helpers:
// r(x) reports x (a text as it is, anything else as JSON) to the test, reg() registers a function that reports
// every answer, call(method, params) calls callNative with params as text (objects written as JSON).
class AbilityFixture : public BridgeFixture
{
protected:
    // Starts the helper and opens a page at path holding the helpers and body; waits for its first report "ready".
    void open(const std::string& body = "", const std::string& path = "/p");
    void js(const std::string& code);
    // The next report, parsed as a JSON object (empty on time-out or for other texts).
    QJsonObject next(int timeoutMs = 10000);
    // The helper's process log as the bytes it wrote.
    QByteArray rawLog() const;
    // The folder the file ability works in.
    QString downloads() const { return partition() + "/download"; }
    QString partition() const { return home_.appSupport() + "/BRENZO/Partitions/brenzo"; }

    // The real-time SDK's journal and scenario, and the face library's scenario, for the helper started next.
    void TearDown() override;
    void useSdk(const QByteArray& nimbraScenario = "{}", const QByteArray& faceScenario = "{}");
    void setEnv(const char* name, const QByteArray& value);
    // The SDK's calls so far, each as "<call> <args as compact JSON>".
    QStringList journal() const;
    // Waits until the journal holds a line equal to line; the lines up to and with it (all on time-out).
    QStringList journalUntil(const QString& line, int timeoutMs = 10000);

    static const char kHelpers[];
    QString page_;
    std::vector<std::string> setEnv_;
};
