#pragma once
#include "orvale/OrvaleApi.h"

#include <atomic>

namespace orvale {

// The callbacks the application registered; read by every SDK thread.
struct SimCallbacks
{
    std::atomic<int> coreId { 0 };
    std::atomic<OrvaleCommonCallBack> signal { nullptr };
    std::atomic<OrvaleCommonCallBack> network { nullptr };
    std::atomic<OrvaleCommonCallBack> log { nullptr };
    std::atomic<OrvaleCommonCallBack> core { nullptr };
    std::atomic<OrvaleCommonCallBack> device { nullptr };
    std::atomic<OrvaleAudioDataCallBack> audio { nullptr };
    std::atomic<OrvaleVideoDataCallBack> video { nullptr };
};

} // namespace orvale
