#include "ClassroomUiResources.h"
#include "ResourceNames.h"

#include <QImageReader>
#include <gtest/gtest.h>

TEST(ClassroomUiResources, EveryFrameImageResolves)
{
    ClassroomUiResources::init();
    for (const QString& path : ResourceNames::classroomResourcePaths() + ResourceNames::classroomChatResourcePaths()) {
        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead()) << path.toStdString();
    }
    EXPECT_EQ(QImageReader(ResourceNames::WaitingAnimation).size(), QSize(130, 130));
    EXPECT_EQ(QImageReader(ResourceNames::CrashRocket).size(), QSize(270, 276));
}
