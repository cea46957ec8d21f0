#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

// Sound blocks as a page got them, from the SDKs' stamps (stampFrames): each block's number and the time it was
// sent (ms of CLOCK_MONOTONIC). The page's side is kSoundPageScript: sound(buffer) records a block into A. The page
// keeps up, though not evenly: every 25th block takes it 60 ms (three blocks' time), as a lesson page's work comes
// in bursts. With A.stallAt set, the page stalls for A.stallMs in the call of that block (counted from 1).
namespace sound {

const char kSoundPageScript[] = R"(
var A = { n: [], sent: [], stallAt: 0, stallMs: 2000, stalled: -1 };
function sound(buffer) {
  var v = new Float64Array(buffer, 0, 2);
  A.n.push(v[1]);
  A.sent.push(v[0] / 1e6);
  if (A.n.length % 25 == 0) { var b0 = Date.now(); while (Date.now() - b0 < 60) {} }
  if (A.n.length == A.stallAt) {
    A.stalled = A.n.length - 1;
    var t0 = Date.now(); while (Date.now() - t0 < A.stallMs) {}
  }
}
)";

// The backlog a stream's sound keeps for a page that does not keep up.
constexpr int kBacklog = 50;

struct Blocks
{
    std::vector<double> n, sent;
    int stalled = -1;
    double stallMs = 0;

    explicit Blocks(const QJsonObject& a)
        : stalled(a["stalled"].toInt())
        , stallMs(a["stallMs"].toDouble())
    {
        for (const QJsonValue& v : a["n"].toArray())
            n.push_back(v.toDouble());
        for (const QJsonValue& v : a["sent"].toArray())
            sent.push_back(v.toDouble());
    }
    size_t size() const { return n.size(); }
};

// A page that keeps up gets every block, in order.
inline void expectAllInOrder(const Blocks& b)
{
    ASSERT_GE(b.size(), 2u);
    for (size_t i = 1; i < b.size(); ++i)
        ASSERT_EQ(b.n[i], b.n[i - 1] + 1) << "block " << i << " of " << b.size();
}

// A stalled page gets its blocks in order, with only the backlog of the blocks sent while it stalled (the newest
// ones), then all again.
inline void expectStallKeptTheBacklog(const Blocks& b)
{
    ASSERT_GE(b.stalled, 0);
    ASSERT_GT(b.size(), static_cast<size_t>(b.stalled + kBacklog + 20));
    for (size_t i = 1; i < b.size(); ++i)
        ASSERT_GT(b.n[i], b.n[i - 1]) << "in order, block " << i;
    const size_t s = static_cast<size_t>(b.stalled);
    EXPECT_GT(b.n[s + 1] - b.n[s], 1) << "the oldest blocks of the stall were dropped";
    // Every block sent within stallMs of the stalled block (less the page clock's millisecond) was sent before the
    // stall's end (the stalled block's delivery came later still): the page gets no more of them than the backlog.
    int kept = 0;
    for (size_t i = s + 1; i < b.size(); ++i)
        kept += b.sent[i] < b.sent[s] + b.stallMs - 2 ? 1 : 0;
    EXPECT_LE(kept, kBacklog);
    // A slow machine (a sanitizer build under load) may still drop some while the full backlog drains.
    EXPECT_GT(kept, kBacklog / 4) << "the backlog reached the page";
    // Only the oldest of a stream go: once the backlog has drained, every block.
    for (size_t i = s + kBacklog + 2; i < b.size(); ++i)
        ASSERT_EQ(b.n[i], b.n[i - 1] + 1) << "block " << i << " after the stall";
}

} // namespace sound
