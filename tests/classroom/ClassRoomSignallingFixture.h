#pragma once
#include "CLocalLog.h"
#include "ClassRoomFixture.h"
#include "ParlixSDkWrapper.h"
#include "SignallingEndpoint.h"

#include <cstdlib>

// The classroom screen on the own line against the demo school's signalling endpoint on 127.0.0.1.
class ClassRoomSignallingFixture : public ClassRoomFixture
{
protected:
    void SetUp() override
    {
        ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "1", 1);
        ::setenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS", "20", 1);
        ClassRoomFixture::SetUp();
        ASSERT_TRUE(endpoint.start());
    }
    void TearDown() override
    {
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        endpoint.stop();
        ClassRoomFixture::TearDown();
        ::unsetenv("LUMO_PARLIX_RECONNECT_ATTEMPTS");
        ::unsetenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS");
        CLocalLog::PureInstance();
    }

    // The screen enters room-7 as u-42 "Mia" at the endpoint. The endpoint's user information starts the core's
    // initialisation: its time-out keeps its full length, so the room is not left while the test runs.
    void enterOwnLine()
    {
        ClassRoomClock::setForTests([this] { return now; }, 1.0);
        room->setLineType(NA_CLASS_TYPE_OWN);
        room->classInfo().userId = "u-42";
        room->classInfo().classroom = "room-7";
        room->classInfo().alias = "Mia";
        ParlixSDkWrapper::Init(room.get());
        ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(room.get(), endpoint.roomAddress("room-7", "u-42", "Mia")));
        ASSERT_TRUE(endpoint.waitForEnters(1, 3000));
    }

    SignallingEndpoint endpoint;
};
