#pragma once
// The frame road of an SDK into a page's video function through the real helper, on the script host or, with
// LUMO_BROWSER_ENGINE=webkit and an X11 display, in a WebKit web view: the SDK stamps each frame with CLOCK_MONOTONIC,
// the page hands every 100th stamp back through NaBridge.log as "<stamp> <n>", and the one-way time of such a message,
// measured alone, is taken off. Beside it the raw limit: one memcpy of a frame's bytes, measured in the same run.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class LocalServer;

namespace framebench {

long long monotonicNs();
double median(std::vector<double> values);
// The median time of one memcpy of that many bytes.
double memcpyNs(size_t bytes);

struct Result
{
    double fps = 0;
    long long frames = 0;
    double latencyNs = 0;
    double ownNs = 0;
    long long dropped = -1; // frames the SDK sent that never reached the page (-1: the page does not say)
    long long rssStartKb = 0, rssMidKb = 0, rssEndKb = 0, rssMaxKb = 0; // the helper's resident memory while frames run
    // The same after each of the first few seconds, then every few seconds: (second, kB).
    std::vector<std::pair<int, long long>> rssKb;
};

// A temporary application folder with the helper (and its renderer code for WebKit), the SDK's framework linked
// beside it and config.json in its resources; HOME and LUMO_RESOURCES_DIR point there. The page (with its start()
// and stop()) is served on 127.0.0.1 from an origin config.json trusts, as the school's pages are.
struct Bundle
{
    Bundle();
    ~Bundle();
    QString root, helperDir, pageUrl;
    std::unique_ptr<LocalServer> server;
    bool prepare(const QString& folder, const char* framework, const char* page);
};

// One helper whose SDK runs the scenario (written to the file the variable names) until the page has logged
// `logs` stamps, or, when LUMO_BENCH_SECONDS is set, for that many seconds. A page that logs "<stamp> <n> <last>"
// (last: the SDK's own frame number) gives the drop count.
bool run(const Bundle& bundle, const char* scenarioVariable, const QByteArray& scenario, size_t logs, Result& result);

// Prints the raw limit, then each run with its ratios to it; false when a run failed.
bool report(const Bundle& bundle, size_t frameBytes, const char* scenarioVariable,
    const std::vector<std::pair<const char*, QByteArray>>& runs, size_t logs);

} // namespace framebench
