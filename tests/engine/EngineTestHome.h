#pragma once
#include <QString>

// The whole engine test program runs in one temporary home, so the local log never lands in the real one.
namespace enginetest {

// Flushes the local log and returns its text so far.
QString localLogText();

} // namespace enginetest
