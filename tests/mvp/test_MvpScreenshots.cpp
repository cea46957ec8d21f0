// Pictures of the emergency class list and its dialogs: LUMO_SHOTS_DIR=<folder> under xvfb-run.
#include "DialogChooseChild.h"
#include "DialogMVPNotice.h"
#include "DialogUrgentMode.h"
#include "LocalServer.h"
#include "MVPClassWidget.h"
#include "MvpTestEnv.h"
#include "SchedulePage.h"
#include "ScreenshotSupport.h"
#include "ThemeManager.h"
#include "Ui_MVPClassWidget.h"
#include "Ui_SchedulePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The cards fetch the teacher photo over HTTP from a local server into a throwaway cache folder,
// so the pictures need neither the real service nor the user's own cache.
class MvpScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test bodies from running, so an ordinary run without a
        // display or target folder passes without opening a window.
        if (!std::getenv("LUMO_SHOTS_DIR") || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "LUMO_SHOTS_DIR or DISPLAY not set";
        folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
        previousCache = cachePath;
        cachePath = cache.path();
        // The photo folder has to exist before the first card is built; the class card test in
        // test_SchedulePage.cpp relies on its absence to keep downloads away.
        QDir().mkpath(cachePath + "/MVPTeacherPhoto");
        QFile photo(QStringLiteral(LUMO_SOURCE_DIR "/tools/demo-school/pictures/teachers/7003.png"));
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        LocalServer::Reply reply;
        reply.body = photo.readAll().toStdString();
        server.setReply("GET", "/photo.png", reply);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { cachePath = previousCache; }

    // Builds n classes one hour apart around the current time. For n = 7, class 500 is FINISHED
    // and began an hour ago, 501 is STARTED and begins now, and 502 to 506 are NOT_STARTED, one to
    // five hours ahead.
    QList<MvpClassInfo> classes(int n) const
    {
        const char* states[] = { "FINISHED", "STARTED", "NOT_STARTED" };
        QList<MvpClassInfo> list;
        for (int i = 0; i < n; ++i) {
            MvpClassInfo c;
            c.classId = QString::number(500 + i);
            // The index stops at 2, the last of the three states, so longer lists are filled up
            // with NOT_STARTED.
            c.status = states[qMin(i, 2)];
            c.lessonNumber = QStringLiteral("Lesson %1").arg(i + 1);
            c.unitNumber = QStringLiteral("Unit 3");
            c.teacherName = QStringLiteral("Anna");
            c.teacherAvatar = QString::fromStdString(server.baseUrl() + "/photo.png");
            c.scheduledDateTime = QDateTime::currentDateTime().addSecs((i - 1) * 3600);
            list.append(c);
        }
        return list;
    }
    void shoot(QWidget& widget, const QString& name)
    {
        widget.show();
        // The condition never holds, which turns the wait into a fixed pause with a running event
        // loop, time for the widget to lay out and paint.
        mvptest::waitUntil([] { return false; }, 300);
        // The target folder must already exist, since save() does not create it. A failed
        // assertion leaves just this helper, and the test goes on to its next picture.
        ASSERT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
    }
    // Waits until no card has a null photo. The outcome is dropped: after a time-out the picture
    // is still taken, with the late photos missing.
    void waitForPhotos(MVPClassWidget& screen)
    {
        mvptest::waitUntil([&] {
            for (SchedulePage* card : screen.cards())
                if (card->form()->teacherPhoto->photo().isNull())
                    return false;
            return true;
        });
    }

    QString folder;
    QTemporaryDir cache;
    QString previousCache;
    LocalServer server;
};

TEST_F(MvpScreenshots, ClassList)
{
    MVPClassWidget wide;
    wide.resize(1161, 590);
    wide.initEmergencyClassWidget(classes(7));
    waitForPhotos(wide);
    shoot(wide, "mvp_class_list_1161");
    // Both clicks act on the window already photographed, so the second picture shows the same
    // seven classes plus whatever the two buttons open.
    wide.form()->pushButton_notice->click();
    wide.form()->pushButton_switchChild->click();
    shoot(wide, "mvp_class_list_bubbles");

    MVPClassWidget narrow;
    narrow.resize(740, 590);
    narrow.initEmergencyClassWidget(classes(3));
    waitForPhotos(narrow);
    shoot(narrow, "mvp_class_list_740");

    MVPClassWidget empty;
    empty.resize(1161, 590);
    empty.show();
    empty.noClassLayout();
    shoot(empty, "mvp_no_class");
}

TEST_F(MvpScreenshots, Dialogs)
{
    DialogUrgentMode urgent;
    urgent.ShowLayout_Loginotice(QStringLiteral("因网络升级，今天的课程请从紧急上课入口进入教室。"));
    shootDialog(urgent, "mvp_urgent_mode");
    DialogChooseChild chooser;
    // One name holds a percent-encoded space and the other is plain, so the picture shows how the
    // dialog displays both kinds.
    chooser.setShowChild({ { "1", "Mia%20Chen" }, { "2", "Leo" } });
    shootDialog(chooser, "mvp_choose_child");
    DialogMVPNotice notice;
    notice.ShowLayout_MVPNotice(QStringLiteral("今天 18:00 起课程从这里进入，请提前 5 分钟进教室。"));
    shootDialog(notice, "mvp_notice");
}

} // namespace
