#pragma once

#include "BridgeFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>
#include <string>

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
    // The folder the file ability works in.
    QString downloads() const { return partition() + "/download"; }
    QString partition() const { return home_.appSupport() + "/BRENZO/Partitions/brenzo"; }

    static const char kHelpers[];
    QString page_;
};
