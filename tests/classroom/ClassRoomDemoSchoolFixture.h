#pragma once
#include "ClassRoomEntryFixture.h"
#include "ClassroomService.h"
#include "DemoChildren.h"
#include "SignallingEndpoint.h"

#include <httplib.h>

#include <memory>
#include <thread>

// The demo school's classroom service and signalling endpoint, as the demo runs them; registerMore adds further
// services of the school before it listens. The configuration's services point at the school.
class ClassRoomDemoSchoolFixture : public ClassRoomEntryFixture
{
protected:
    void SetUp() override
    {
        ClassRoomEntryFixture::SetUp();
        ASSERT_TRUE(endpoint.start());
        service = std::make_unique<ClassroomService>(
            children, [this](const std::string& r, const std::string& s, const std::string& n) {
                return endpoint.roomAddress(r, s, n);
            });
        service->registerOn(school);
        registerMore(school);
        port = school.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { school.listen_after_bind(); });
        pointServicesAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    void TearDown() override
    {
        room.reset();
        school.stop();
        if (thread.joinable())
            thread.join();
        ClassRoomEntryFixture::TearDown();
        endpoint.stop();
    }
    virtual void registerMore(httplib::Server&) { }

    DemoChildren children;
    SignallingEndpoint endpoint;
    std::unique_ptr<ClassroomService> service;
    httplib::Server school;
    std::thread thread;
    int port = 0;
};
