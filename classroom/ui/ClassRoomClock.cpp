/*
 * Serves the current time and timer lengths from two process-wide values, a replaceable time
 * source and a scale factor.
 */
#include "ClassRoomClock.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

std::function<qint64()> g_now;
double g_scale = 1.0;

} // namespace

qint64 ClassRoomClock::nowMs()
{
    return g_now ? g_now() : QDateTime::currentMSecsSinceEpoch();
}

int ClassRoomClock::delay(qint64 ms)
{
    // Negative delays count as 0 and fractions round up: 1 ms at scale 0.01 arms 1 ms, not 0.
    const double scaled = std::ceil(static_cast<double>(qMax<qint64>(0, ms)) * g_scale);
    return static_cast<int>(qMin<double>(scaled, std::numeric_limits<int>::max()));
}

void ClassRoomClock::setForTests(std::function<qint64()> now, double scale)
{
    g_now = std::move(now);
    g_scale = scale;
}

void ClassRoomClock::reset()
{
    setForTests(nullptr, 1.0);
}
