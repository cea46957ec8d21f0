/*
 * Checks that the classroom pictures can be read from their resource paths and that the star
 * sounds exist as real files in the bundle folder.
 */
#include "ClassroomUiResources.h"
#include "ResourceNames.h"

#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

TEST(ClassroomUiResources, EveryFrameImageResolves)
{
    ClassroomUiResources::init();
    for (const QString& path : ResourceNames::classroomResourcePaths() + ResourceNames::classroomChatResourcePaths()
             + ResourceNames::classroomHelpResourcePaths()
             + ResourceNames::classroomDeviceResourcePaths()) {
        // canRead() inspects the content, not just the path, so a registered resource in a format
        // no image plugin handles fails too.
        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead()) << path.toStdString();
    }
    EXPECT_EQ(QImageReader(ResourceNames::WaitingAnimation).size(), QSize(130, 130));
    EXPECT_EQ(QImageReader(ResourceNames::CrashRocket).size(), QSize(270, 276));
}

TEST(ClassroomUiResources, StarSoundsShipInTheApplicationFolder)
{
    for (const char* star : { "star1", "star2" }) {
        const QFileInfo sound(QStringLiteral(LUMO_BUNDLE_DIR "/Resources/web/effects/%1/sound.mp3").arg(star));
        EXPECT_TRUE(sound.isFile()) << star;
        EXPECT_GT(sound.size(), 1000) << star;
    }
}
