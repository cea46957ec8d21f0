#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cefhost/RendererChannel.h"

// Starts a renderer program behind a RendererChannel and records what comes back.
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

    void SetUp() override;
    void TearDown() override;
    // The renderer program the fixture starts.
    virtual QString rendererProgram() const = 0;

    bool start(CefRefPtr<CefListValue> extraInfo = nullptr, const QStringList& extraArguments = {});
    // Writes a file into the test folder; returns its file URL.
    QString writePage(const QString& name, const QByteArray& content);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    // The first message of that name not taken yet, waiting for it; null on time-out.
    CefRefPtr<CefProcessMessage> take(const std::string& name, int timeoutMs = 10000);
    bool waitForMainLoadEnd(int count = 1);

    QTemporaryDir dir_;
    cefhost::RendererChannel channel_;
    std::vector<CefRefPtr<CefProcessMessage>> messages_;
    std::vector<Load> loads_;
    QStringList titles_;
    std::vector<qint64> refused_;
    QString disconnectReason_;
};
