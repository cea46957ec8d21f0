#pragma once
#include "DemoChildren.h"

#include <functional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// The school's classroom service for the demo and the tests: the room authorization of two demo classes, one on
// the own line (its classroom address is the school's signalling endpoint with room id, student id and
// nickname) and one on the outside vendor's line (an address whose query carries uid, roomId, userRole and
// nickname), and the vendor's room information below /api/v4/room/authinfo. 401 without the authorization of
// one of the school's demo children, 403 for another child's path, 404 for an unknown class.
class ClassroomService
{
public:
    struct DemoClass
    {
        std::string classId;
        bool vendorLine;
        std::string roomId;
        std::string teacherId;
        int lineCode;
        int vendor;
    };

    // signallingAddress(roomId, studentId, nickname): the endpoint's address of a student in a room.
    using SignallingAddress = std::function<std::string(const std::string&, const std::string&, const std::string&)>;

    ClassroomService(const DemoChildren& children, SignallingAddress signallingAddress);

    void registerOn(httplib::Server& server);
    // Called (on the server's threads) with the class id of every room authorization served.
    void setOnOpened(std::function<void(const std::string& classId)> onOpened) { m_onOpened = std::move(onOpened); }

    static const std::vector<DemoClass>& classes();
    static const DemoClass& ownLineClass();
    static const DemoClass& vendorLineClass();
    // The own-line class whose lesson shows the interactive courseware.
    static const DemoClass& coursewareClass();

    // The reply body of a room authorization; base is the school's address ("http://127.0.0.1:<port>").
    std::string roomAuthJson(
        const DemoClass& demoClass, const DemoChildren::Child& child, const std::string& base) const;

private:
    const DemoChildren& m_children;
    SignallingAddress m_signallingAddress;
    std::function<void(const std::string&)> m_onOpened;
};
