#pragma once

#include "AnalyticsTestSupport.h"
#include "LocalServer.h"
#include "RendererFixture.h"
#include "TempHome.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QString>

// The real helper behind a renderer channel, in a temporary home, with its config.json in LUMO_RESOURCES_DIR, a
// page server whose origin the configuration trusts, a second server of another origin, and an analytics
// collector as "sensorsUrl".
class BridgeFixture : public RendererFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    QString rendererProgram() const override { return QStringLiteral(LUMO_HELPER_PROGRAM); }
    // WebKit loads the helper's renderer code from beside the program.
    QString extensionDirectory() const override { return QFileInfo(rendererProgram()).absolutePath(); }

    // The configuration written before the start; tests change it and call writeConfig() again.
    void writeConfig();
    bool startHelper(CefRefPtr<CefListValue> extraInfo = nullptr, const QStringList& extraArguments = {});
    // Serves html at path on the trusted page server; returns its URL.
    QString trustedPage(const std::string& path, const std::string& html);
    QString otherPage(const std::string& path, const std::string& html);
    // The helper's process log (RENDER_Log_...), as far as written.
    QString processLog() const;
    int logCount(const QString& text) const;
    // Analytics records the collector got whose event_id is id (and sender, when given).
    int events(const std::string& id, const char* sender = nullptr) const;
    // The text of the next "openUrl" message: pages report through NaBridge.LumoVx.
    QString report(int timeoutMs = 10000);
    void sendToRenderer(CefRefPtr<CefProcessMessage> message) { channel_->sendProcessMessage(1, message); }

    TempHome home_;
    LocalServer pages_;
    LocalServer other_;
    LocalServer collector_;
    QJsonObject config_;
    QString resources_;
    QByteArray savedResources_;
};

// The same, once per backend.
class BridgeBackendFixture : public BridgeFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
};
