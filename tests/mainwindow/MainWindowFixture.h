#pragma once
#include "AppGlobals.h"
#include "BrowlaTestSupport.h"
#include "CLocalLog.h"
#include "CefView.h"
#include "MainWindow.h"
#include "MvpEntry.h"

#include "../support/AnalyticsOutbox.h"
#include "../support/TempHome.h"

#include <browla/CefSimplehandler.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <memory>

// A real main window in a temporary home, with real browser views on the helper program.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHandler = qInstallMessageHandler(dropDebug);
        CefSimplehandler::SetRendererProgram(LUMO_HELPER_PROGRAM);
        CefSimplehandler::SetCloseTimeout(2000);
        g_IsAppWillBeForceTerminated = false;
        // The emergency service's tasks would outlive the settings and log these tests release; its own tests
        // run it, and so do tests that keep it (it is shut down before the window goes).
        if (!keepsEmergencyService())
            MvpEntry::shared()->shutdown();
        window = std::make_unique<MainWindow>();
        window->setLoopQuitter([this] { ++loopEnds; });
    }

    // True: the process-wide emergency service runs for the window (each test runs in a process of its own).
    virtual bool keepsEmergencyService() const { return false; }

    void TearDown() override
    {
        MvpEntry::shared()->shutdown();
        if (window) {
            window->CloseAllCefView();
            // Views closed before their browser existed never report; they end as the window's sweep ends them.
            for (CefView* view : window->cefViews())
                if (view->IsBrowserClosed())
                    window->OnBrowserOnBeforeClose(view);
            waitUntil([this] { return window->isAllBrowserClosed(); }, 5000);
            window.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_IsAppWillBeForceTerminated = false;
        CLocalLog::PureInstance();
        qInstallMessageHandler(previousHandler);
    }

    // Messages of the analytics events with this id, in order.
    static QStringList events(const QString& id)
    {
        QStringList out;
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == id)
                out << e.message;
        return out;
    }
    static QStringList uiLogs() { return events(QStringLiteral("app_ui_log")); }

    // Runs start; true when the window ended the framework's loop within ms.
    bool loopEndsWithin(int ms, const std::function<void()>& start)
    {
        QTimer::singleShot(0, start);
        return waitUntil([this] { return loopEnds > 0; }, ms);
    }

    // Answers the next visible modal dialog of type T with result.
    template <typename T> static void answerDialog(int result)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, result] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    dialog->done(result);
                    return;
                }
            }
        });
        poll->start(10);
    }

    static void dropDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && previousHandler)
            previousHandler(type, context, text);
    }

    static inline QtMessageHandler previousHandler = nullptr;
    TempHome home;
    std::unique_ptr<MainWindow> window;
    int loopEnds = 0;
};
