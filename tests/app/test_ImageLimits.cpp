// Pictures from servers are judged by their header before any pixel is decoded.
#include "ImageLimits.h"
#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each case goes through both ways in, a file and bytes in memory, which must agree. The header's
// size and the decoded picture are judged apart: a torn or oversized picture still tells its size
// but gives a null image.
TEST(ImageLimits, PicturesAboveTheLimitTornOrForeignOnesReadAsNone)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QSize header; // invalid: reads as no picture
        bool decodes;
    };
    // The limit includes 4096 by 4096, and one more column is refused. Cutting 2 bytes off a JPEG
    // removes only its end mark, which is already enough to refuse it.
    const std::vector<Case> cases = {
        { "small", pictureBytes(40, 30, Qt::red, "JPG"), QSize(40, 30), true },
        { "at the limit", hugePng(4096, 4096), QSize(4096, 4096), true },
        { "above", hugePng(4097, 4096), QSize(4097, 4096), false },
        { "12000 square", hugePng(12000, 12000), QSize(12000, 12000), false },
        { "jpeg cut after its header", patternBytes(400, 300, "JPG").chopped(4000), QSize(400, 300), false },
        { "jpeg without its end mark", patternBytes(400, 300, "JPG").chopped(2), QSize(400, 300), false },
        { "png cut short", patternBytes(400, 300, "PNG").chopped(4000), QSize(400, 300), false },
        { "whole jpeg", patternBytes(400, 300, "JPG"), QSize(400, 300), true },
        { "garbage", QByteArray("<html>"), QSize(), false },
        { "empty", QByteArray(), QSize(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names carry no extension, so the format has to be found from the content.
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed before the checks, so that the buffered bytes are on disk when the path is read.
        file.close();
        EXPECT_EQ(ImageLimits::headerSize(path), c.header);
        EXPECT_EQ(ImageLimits::headerSize(c.bytes), c.header);
        EXPECT_EQ(ImageLimits::read(path).isNull(), !c.decodes);
        EXPECT_EQ(ImageLimits::fromData(c.bytes).isNull(), !c.decodes);
    }
    const QString small = dir.filePath("small");
    // A wanted size is met exactly, without keeping the proportions: 40 by 30 becomes 20 by 10.
    EXPECT_EQ(ImageLimits::read(small, QSize(20, 10)).size(), QSize(20, 10));
    EXPECT_TRUE(ImageLimits::read(dir.filePath("jpeg cut after its header"), QSize(40, 30)).isNull());
    EXPECT_TRUE(ImageLimits::read(dir.filePath("missing")).isNull());
}

} // namespace
