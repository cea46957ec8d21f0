#pragma once
#include "LocalServer.h"
#include "ScopedEnv.h"
#include "TempHome.h"

#include <browla/UpdateCallBack.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One answer of the updater, as text: "newVersion 1.2.0|msg|promot", "progress 10|5", "result SUCCESS|", ...
struct UpdaterEvent
{
    std::string kind;
    std::string detail;
};

// Records every callback; waits for an answer with a time limit.
class RecordingUpdateCallBack : public AU::UpdateCallBack
{
public:
    void onNewVersion(const char* version, const char* msg, const char* strategy) override
    {
        add("newVersion", std::string(version) + "|" + msg + "|" + strategy);
    }
    void onVersionLatest(bool manual, const char* version, const char* msg) override
    {
        add("latest", std::string(manual ? "1" : "0") + "|" + version + "|" + msg);
    }
    void onUpdateError(const char* msg) override { add("error", msg); }
    void onDownloadProgress(int64_t total, int64_t trans, int64_t speed) override
    {
        add("progress", std::to_string(total) + "|" + std::to_string(trans));
        (void)speed;
    }
    void onDownloadResult(const char* rst, const char* error) override
    {
        add("result", std::string(rst) + "|" + error);
    }
    void onExitApp(bool restart, bool reload) override
    {
        add("exit", std::string(restart ? "1" : "0") + "|" + (reload ? "1" : "0"));
    }

    // The first event of that kind after the ones already taken, or an empty kind after the time limit.
    UpdaterEvent waitFor(const std::string& kind, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        UpdaterEvent found;
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (size_t i = m_taken; i < m_events.size(); ++i) {
                if (m_events[i].kind == kind) {
                    found = m_events[i];
                    m_taken = i + 1;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::vector<UpdaterEvent> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }

private:
    void add(const char* kind, std::string detail)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back({ kind, std::move(detail) });
        m_wake.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<UpdaterEvent> m_events;
    size_t m_taken = 0;
};

inline std::string sha256Hex(const std::string& data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex().toStdString();
}

// A manifest text for the given version and package.
inline std::string manifestJson(const std::string& version, const std::string& strategy, const std::string& url,
    long long size, const std::string& sha256, const std::string& msg = "新版本")
{
    QJsonObject o;
    o.insert("version", QString::fromStdString(version));
    o.insert("msg", QString::fromStdString(msg));
    o.insert("strategy", QString::fromStdString(strategy));
    o.insert("url", QString::fromStdString(url));
    o.insert("size", static_cast<double>(size));
    o.insert("sha256", QString::fromStdString(sha256));
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// A temporary home, a shipped config.json of version 1.0.0 whose "UpdateHost" is an HTTPS test server, and
// the server's test CA as the updater's extra authority.
class UpdaterServerFixture
{
public:
    UpdaterServerFixture()
        : server(LocalServer::Scheme::Https)
    {
        started = server.start();
        resources = home.path() + "/Resources";
        QDir().mkpath(resources);
        writeConfig(server.baseUrl());
        env.set("LUMO_RESOURCES_DIR", resources.toStdString());
        env.set("LUMO_UPDATE_CA_FILE", server.caCertPath());
    }

    void writeConfig(const std::string& updateHost)
    {
        QJsonObject o;
        o.insert("version", "1.0.0");
        o.insert("ChannelID", "linux");
        o.insert("UpdateHost", QString::fromStdString(updateHost));
        QFile f(resources + "/config.json");
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(o).toJson());
    }

    void serveManifest(const std::string& json)
    {
        server.setReply("GET", "/update/manifest", { 200, json, {}, 0, false });
    }
    void servePackage(const std::string& body, int delayMs = 0)
    {
        server.setReply("GET", "/update/package", { 200, body, {}, delayMs, false });
    }

    QString downloadFolder() const { return home.appSupport() + "/LumoUpdater/download"; }
    QString stagedFolder() const { return home.appSupport() + "/LumoUpdater/staged"; }

    TempHome home;
    ScopedEnv env;
    LocalServer server;
    QString resources;
    bool started = false;
};
