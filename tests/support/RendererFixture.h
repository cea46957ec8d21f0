#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "cefhost/PageChannel.h"

namespace cefhost {
class RendererChannel;
class WebViewContext;
} // namespace cefhost

// Which inside of the engine layer serves the pages: the script host's renderer process, or WebKit web views whose
// web processes load the test renderer as their extension (needs an X11 display; skipped without one).
enum class Backend { Script, WebKit };
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// Starts a renderer behind a page channel and records what comes back.
class RendererFixture : public ::testing::Test
{
protected:
    struct Load
    {
        std::string kind; // "start", "end", "error"
        qint64 frameId;
        bool isMain;
        QString url;
        int code; // HTTP status or error code
    };

    virtual Backend backend() const { return Backend::Script; }
    bool webkit() const { return backend() == Backend::WebKit; }

    void SetUp() override;
    void TearDown() override;
    // The renderer program the script host starts, and the folder of its extension library for WebKit.
    virtual QString rendererProgram() const = 0;
    virtual QString extensionDirectory() const { return QString(); }

    bool start(CefRefPtr<CefListValue> extraInfo = nullptr, const QStringList& extraArguments = {});
    // The script host's channel (null on WebKit).
    cefhost::RendererChannel* scriptChannel() const;
    // Writes a file into the test folder; returns its file URL.
    QString writePage(const QString& name, const QByteArray& content);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    // The first message of that name not taken yet, waiting for it; null on time-out.
    CefRefPtr<CefProcessMessage> take(const std::string& name, int timeoutMs = 10000);
    bool waitForMainLoadEnd(int count = 1);

    QTemporaryDir dir_;
    std::shared_ptr<cefhost::WebViewContext> webContext_;
    std::unique_ptr<cefhost::PageChannel> owned_;
    cefhost::PageChannel* channel_ = nullptr;
    std::vector<CefRefPtr<CefProcessMessage>> messages_;
    std::vector<Load> loads_;
    QStringList titles_;
    std::vector<qint64> refused_;
    QString disconnectReason_;
};

// A fixture run once per backend.
class BackendFixture : public RendererFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
};

#define LUMO_BOTH_BACKENDS(suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values(Backend::Script, Backend::WebKit), backendName)
