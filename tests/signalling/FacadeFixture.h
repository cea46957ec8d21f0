#pragma once
#include "CLocalLog.h"
#include "OrvaleWrapper.h"
#include "RecordingProxy.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include <gtest/gtest.h>

// The SDK facade over a recording parent side, with a receiver that records the classroom events.
class FacadeFixture : public ::testing::Test
{
protected:
    void SetUp() override { OrvaleWrapper::g_orvaleConfig.clear(); }
    void TearDown() override
    {
        OrvaleWrapper::DestroyCore();
        signallingtest::deliverPosted();
        OrvaleWrapper::g_orvaleConfig.clear();
        CLocalLog::PureInstance();
    }

    // Starts a core on the given line and forgets the calls that made it.
    int startCore(NaClassType type = NA_CLASS_TYPE_DBY, int line = 1, int roomType = 0)
    {
        OrvaleWrapper::InitCore(type, line, roomType, &receiver);
        proxy.calls.clear();
        return OrvaleWrapper::currentCoreId();
    }

    std::vector<signallingtest::Recorded> deliver()
    {
        signallingtest::deliverPosted();
        std::vector<signallingtest::Recorded> out;
        out.swap(receiver.events);
        return out;
    }

    TempHome home;
    RecordingProxy proxy;
    signallingtest::EventRecorder receiver;
};
