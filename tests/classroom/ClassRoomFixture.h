#pragma once
#include "ClassRoom.h"
#include "ClassRoomClock.h"
#include "ClassroomUiResources.h"
#include "DisplayPPTInfoEvent.h"
#include "PPTDownloadManager.h"
#include "RecordingProxy.h"
#include "SignallingTestSupport.h"
#include "StarEvent.h"
#include "TempHome.h"
#include "TestPictures.h"
#include "ThemeManager.h"
#include "Ui_ClassRoom.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

// A classroom screen over a temporary home and cache folder, its facade calls going to the recording parent
// side, its clock in the test's hands: now() is `now` while fixedNow is set, and every delay is a hundredth.
class ClassRoomFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClassroomUiResources::init();
        cachePath = home.path() + "/cache";
        ClassRoomClock::setForTests([this] { return now; }, 0.01);
        room = std::make_unique<ClassRoom>();
        room->resize(1149, 560);
    }
    void TearDown() override
    {
        room.reset();
        signallingtest::deliverPosted();
        ClassRoomClock::reset();
    }

    Ui_ClassRoom* form() const { return room->form(); }
    // A class from start to start + lengthMs in server time; the screen's clock is set to start + atMs.
    void classAt(qint64 atMs, qint64 lengthMs = 1800000)
    {
        const qint64 start = 1700000000000;
        room->classInfo().startTime = QDateTime::fromMSecsSinceEpoch(start);
        room->classInfo().endTime = QDateTime::fromMSecsSinceEpoch(start + lengthMs);
        room->setServerTimeOffset(0);
        now = start + atMs;
    }

    // A slide picture already in the cache, shown through the classroom event that names it.
    void showCachedSlide(const QString& docId, int pageIndex, int slideCount)
    {
        QDir().mkpath(cachePath + "/PPT/" + docId);
        QFile picture(PPTDownloadManager::GetPPTName(docId, pageIndex));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(pictureBytes(40, 30, Qt::white, "JPG"));
        picture.close();
        DisplayPPTInfoEvent slide;
        slide.slide.docId = docId;
        slide.slide.pageIndex = pageIndex;
        slide.slide.slideCount = slideCount;
        QCoreApplication::sendEvent(room.get(), &slide);
    }

    TempHome home;
    RecordingProxy proxy;
    qint64 now = 1700000000000;
    std::unique_ptr<ClassRoom> room;
};
