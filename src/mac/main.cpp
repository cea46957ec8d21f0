#include "AbilityManager.h"
#include "AppInfoManager.h"
#include "BridgeFactories.h"
#include "ClientAppRenderer.h"
#include "Downloader.h"
#include "EventLoop.h"
#include "HttpSender.h"
#include "LocLog.h"
#include "LogManager.h"
#include "QuentaHandler.h"
#include "SensorsAnalytics.h"
#include "util/curl_http_downloader.h"

#include "include/cef_app.h"
#include "include/cef_command_line.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <sys/stat.h>

namespace {

const char kProcessType[] = "type";
const char kRendererProcess[] = "renderer";

} // namespace

// 0 browser (no "type"), 1 renderer, 3 any other kind of sub-process.
int GetCefProcessType(int argc, char* argv[])
{
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    commandLine->InitFromArgv(argc, argv);
    if (!commandLine->HasSwitch(kProcessType))
        return 0;
    return commandLine->GetSwitchValue(kProcessType).ToString() == kRendererProcess ? 1 : 3;
}

// LumoVenxo Helper: every sub-process of the main program's browsers; renderers carry the page bridge.
int main(int argc, char* argv[])
{
    // Everything the helper writes (logs, staging file, downloads and their folders) is the user's only.
    ::umask(077);
    CefMainArgs args(argc, argv);
    CefRefPtr<CefApp> app;
    const int type = GetCefProcessType(argc, argv);
    AppInfoManager::GetInstance()->SetName("BRENZO");
    AppInfoManager::GetInstance()->SetProcessType(type);
    pelto::LocLog::Info("LumoVenxo Helper start, process type %d", type);
    if (type == 1) {
        // The engine layer's extra authorities serve the helper's own transfers too.
        CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
        commandLine->InitFromArgv(argc, argv);
        const std::string caFile = commandLine->GetSwitchValue("lumo-ca-file").ToString();
        if (!caFile.empty()) {
            pelto::Downloader::setCaFile(caFile);
            sensors_analytics::HttpSender::SetCaFile(caFile);
            curl_http_downloader::setCaFile(caFile);
        }
        BridgeFactories::setAbilityManagerFactory(
            [] { return CefRefPtr<ability::IAbilityManager>(new AbilityManager); });
        BridgeFactories::setQuentaHandlerFactory([] { return std::unique_ptr<IQuentaHandler>(new QuentaHandler); });
        app = new client::ClientAppRenderer();
    }
    const int code = CefExecuteProcess(args, app, nullptr);
    app = nullptr;
    // Built into a web process (WebKit), the renderer runs on that process's own loop: the entry returns.
    if (type == 1 && code < 0)
        return 0;
    // The worker pools live to the end of the process: let the analytics loop finish what it sends (bounded),
    // write the log's last lines, and leave without running static destructors under the pools' threads.
    if (type == 1) {
        auto drained = std::make_shared<std::promise<void>>();
        std::future<void> done = drained->get_future();
        sensors_analytics::getLoop()->Post([drained] { drained->set_value(); }, pelto::SEQUENTIAL);
        done.wait_for(std::chrono::seconds(2));
    }
    pelto::LogManager::getInstance()->waitIdle();
    std::fflush(nullptr);
    std::_Exit(code);
}
