#pragma once
#include "LocalServer.h"
#include "ThemeManager.h"
#include "WidgetStyleInfo.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace themetest {

constexpr const char* kAuthorization = "Bearer skin-secret-4711";

// Runs the event loop until done() holds or timeoutMs have passed; answers done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Runs the event loop for a while, for things that must not happen.
void settle(int ms = 200);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& contents);
// Every line of the local log and the analytics outbox, and every Qt message since the program began.
QString allTraces();

// The skin paths below /rest/classroomgw/...: ".../student/u1/" + rest.
std::string skinPath(const std::string& rest);

// A fresh cache root, a local server configured as the skin service and the service set up for class "c1" of
// student "u1". Everything the service kept of an earlier test is reset.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The 29 keys of the classroom: 19 with a widget, built-in fragments "<key>:<fragment>".
    QMap<QString, WidgetStyleInfo> keyWidgets();
    QString cache() const { return cachePath; }
    // Points the "theme" service at base ("http://127.0.0.1:<port>").
    void pointServiceAt(const std::string& base);
    // Requests the server saw whose path contains part.
    int requestsTo(const std::string& part) const;

    std::unique_ptr<QTemporaryDir> m_cacheDir;
    LocalServer m_server;
    ThemeManager* m_tm = nullptr;
    QWidget* m_widget = nullptr;
};

} // namespace themetest
