#pragma once
// The frame road of an SDK into a page's video function through the real helper, on the script host and, with an X11
// display, in a WebKit web view (LUMO_BROWSER_ENGINE=script or webkit: that one only): the SDK stamps each frame with
// CLOCK_MONOTONIC, the page hands every few frames' stamp back through NaBridge.log as "<stamp> <n> <sdk number>
// <stream>", and the one-way time of such a message, measured alone, is taken off. This side waits in its event loop
// (as the main program does), never spinning. Beside it the raw limit: one memcpy of a frame's bytes, measured in
// the same run.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class LocalServer;

namespace framebench {

long long monotonicNs();
double median(std::vector<double> values);
// The median time of one memcpy of that many bytes.
double memcpyNs(size_t bytes);

struct Result
{
    double fps = 0; // frames a second into the page, all streams together
    long long frames = 0;
    double latencyNs = 0, latencyP90Ns = 0;
    double ownNs = 0;
    long long dropped = -1; // frames the SDK sent that never reached the page (-1: the page does not say)
    double pageCpuNs = 0; // CPU of the page's process (the SDK's threads in it) per frame into the page
    double allCpuNs = 0; // the same of every process of the run (this one, WebKit's UI side, included)
    long long rssStartKb = 0, rssMidKb = 0, rssEndKb = 0, rssMaxKb = 0; // the helper's resident memory while frames run
    // The same after each of the first few seconds, then every few seconds: (second, kB).
    std::vector<std::pair<int, long long>> rssKb;
};

// One run: the scenario, the page's start arguments ("<every>, <streams>": a stamp every that many frames of a
// stream, that many streams), until the page has logged `logs` stamps or, with seconds, for that long (frames a
// second: the rate the scenario paces, 0 back to back; a paced run has the goal of a latency under one interval).
struct Run
{
    std::string name;
    QByteArray scenario;
    const char* start = "100, 1";
    size_t logs = 60;
    int seconds = 0;
    double rate = 0;
};

// A temporary application folder with the helper (and its renderer code for WebKit), the SDK's framework linked
// beside it and config.json in its resources; HOME and LUMO_RESOURCES_DIR point there. The page (with its
// start(every, streams) and stop()) is served on 127.0.0.1 from an origin config.json trusts, as the school's
// pages are.
struct Bundle
{
    Bundle();
    ~Bundle();
    QString root, helperDir, pageUrl;
    std::unique_ptr<LocalServer> server;
    bool prepare(const QString& folder, const char* framework, const char* page);
};

// One helper on that backend whose SDK runs the scenario (written to the file the variable names); LUMO_BENCH_SECONDS
// makes every run last that many seconds and gives the helper's memory.
bool run(const Bundle& bundle, bool webkit, const char* scenarioVariable, const Run& spec, Result& result);

// Prints the raw limit, then each run on each backend with its ratios to it; false when a run failed.
bool report(const Bundle& bundle, size_t frameBytes, const char* scenarioVariable, const std::vector<Run>& runs);

} // namespace framebench
