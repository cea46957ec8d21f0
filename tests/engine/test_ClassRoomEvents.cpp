/*
 * Checks the custom Qt events that carry class room data: their type numbers, their defaults and
 * who owns them and their contents. The delivery tests post an event to a Receiver, drain the
 * queue with sendPostedEvents and compare what arrived. The type number is what a receiver goes by
 * when it casts, so number and class must stay paired.
 */
#include "AppCoreCommonCBEvent.h"
#include "BoardPPTBroadcastEvent.h"
#include "ChatMsgInfoEvent.h"
#include "DeviceListCBEvent.h"
#include "DisplayDynamicCoursewareInfoEvent_bz.h"
#include "DynamicCoursewareHistoryEvent_bz.h"
#include "Orvale_AuthInfoFetchedEvent.h"
#include "PPTDrawLineEvent.h"
#include "Signal_EnterRoomSucEvent.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "VideoDataCBEvent.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt passes events numbered from QEvent::User (1000) upwards to customEvent, so the class room
// numbers from 9000 on arrive here.
class Receiver : public QObject
{
public:
    std::vector<int> types;
    std::vector<std::string> texts;

protected:
    void customEvent(QEvent* e) override
    {
        types.push_back(int(e->type()));
        // static_cast checks nothing at run time, so the number has to be compared before the
        // cast.
        if (e->type() == Signal_EnterRoomSucEvent::EventType)
            texts.push_back(static_cast<Signal_EnterRoomSucEvent*>(e)->data);
    }
};

} // namespace

TEST(ClassRoomEvents, TypeNumbersAndDefaults)
{
    EXPECT_EQ(Signal_EnterRoomSucEvent().type(), 9000);
    EXPECT_EQ(PPTDrawLineEvent().type(), 9002);
    EXPECT_EQ(BoardPPTBroadcastEvent().type(), 9015);
    EXPECT_EQ(DisplayDynamicCoursewareInfoEvent_bz().type(), 9111);
    EXPECT_EQ(DynamicCoursewareHistoryEvent_bz().timestamp, 0);
    EXPECT_EQ(Orvale_AuthInfoFetchedEvent().type(), 10000);
    EXPECT_EQ(VideoDataCBEvent::EventType, 10003);
    EXPECT_EQ(DeviceListCBEvent().type(), 10006);
    const AppCoreCommonCBEvent core;
    // This class has a text field called type that hides QEvent::type(), so the number is read
    // through the base class.
    EXPECT_EQ(static_cast<const QEvent&>(core).type(), 10001);
    const TeacherDeviceOpenCBEvent teacher;
    EXPECT_EQ(teacher.type(), 10007);
    EXPECT_FALSE(teacher.valid);
    EXPECT_FALSE(teacher.open);
    EXPECT_FALSE(PPTDrawLineEvent().flag);
    EXPECT_TRUE(core.type.empty());
    // The courseware commands share their base.
    DynamicCoursewarePPTBaseEvent* base = new BoardPPTBroadcastEvent;
    base->data = QStringLiteral("[]");
    delete base;
}

TEST(ClassRoomEvents, PostedEventsReachTheReceiverAndAreOwnedByTheQueue)
{
    Receiver receiver;
    auto* enter = new Signal_EnterRoomSucEvent;
    enter->data = "{\"authInfo\":{}}";
    // From here the queue owns the event and deletes it after delivery. It must come from new, and
    // its fields must be filled before posting.
    QCoreApplication::postEvent(&receiver, enter);
    auto* chat = new ChatMsgInfoEvent;
    chat->messages.push_back({ 1, QStringLiteral("hi") });
    QCoreApplication::postEvent(&receiver, chat);
    QCoreApplication::sendPostedEvents(&receiver);
    // Events arrive in the order of posting; only the first, 9000, adds a text.
    EXPECT_EQ(receiver.types, std::vector<int>({ 9000, 9010 }));
    ASSERT_EQ(receiver.texts.size(), 1u);
    EXPECT_EQ(receiver.texts[0], "{\"authInfo\":{}}");
}

// An unhandled frame event releases its copy (ASan builds catch a leak or a double free here).
TEST(ClassRoomEvents, VideoFrameCopyIsOwnedByTheEvent)
{
    const char frame[6] = { 1, 2, 3, 4, 5, 6 };
    auto event = std::make_unique<VideoDataCBEvent>();
    ASSERT_TRUE(event->copyFrame(frame, sizeof(frame)));
    ASSERT_NE(event->data, nullptr);
    EXPECT_NE(event->data, frame);
    EXPECT_EQ(event->data[5], 6);
    EXPECT_EQ(event->size, 6u);
    ASSERT_TRUE(event->copyFrame(frame, 3)); // replaces the first copy
    EXPECT_EQ(event->size, 3u);
    // A null frame is refused and also drops the earlier copy, so data and size never describe an
    // old frame.
    EXPECT_FALSE(event->copyFrame(nullptr, 3));
    EXPECT_EQ(event->data, nullptr);
    EXPECT_EQ(event->size, 0u);
    // Filled again so that the event holds a copy to release when the queue deletes it.
    event->copyFrame(frame, sizeof(frame));

    Receiver receiver;
    // release() hands the event over; if the unique_ptr kept it, it would be deleted twice.
    QCoreApplication::postEvent(&receiver, event.release());
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.types, std::vector<int>({ 10003 }));
}
