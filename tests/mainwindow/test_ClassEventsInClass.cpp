// The class-events poll of a native class of the demo school, through the real main window and SDK sub-process.
#include "NativeClassFixture.h"

#include <QPointer>

#include <gmock/gmock.h>

#include <atomic>

class ClassEventsInClass : public NativeClassFixture
{
protected:
    // The class-events service: its first answer switches the class to line 2, the later ones report nothing.
    void moreRoutes() override
    {
        school.Get(
            R"(/class/([^/]+)/native/student/([^/]+)/events)", [this](const httplib::Request&, httplib::Response& res) {
                const bool first = queries++ == 0;
                res.set_content(
                    first ? R"({"lineCode":2,"event":{"type":"line","eventSwitch":true}})" : "{}", "application/json");
            });
    }
    void SetUp() override
    {
        NativeClassFixture::SetUp();
        pollTheSchool();
    }

    std::atomic<int> queries { 0 };
};

TEST_F(ClassEventsInClass, ASwitchEventLeavesTheClassAndHandsItToTheFrameworkOnTheNewLine)
{
    testing::internal::CaptureStderr();
    const ClassroomService::DemoClass& demoClass = ClassroomService::ownLineClass();
    // The screen is made at once; the poll's first answer may leave the class before a look at the stack sees it.
    const DemoChildren::Child& child = children.first();
    window->showNAClassUI("1v1", QString::fromStdString(demoClass.classId), QString::fromStdString(child.studentId),
        QString::fromStdString(child.authorization));
    QPointer<ClassRoom> first = window->classRoom();
    ASSERT_FALSE(first.isNull());
    // The class is left and the framework gets the class, the student and the reply's line code.
    const bool left = waitUntil([&] { return first.isNull(); }, 20000);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(left) << err;
    EXPECT_THAT(err,
        testing::HasSubstr("Browla_SwitchClassToNewLine class=" + demoClass.classId
            + " student=" + children.first().studentId + " line=2"));
    EXPECT_EQ(queries, 1);
}
