// Shared-memory segments: private files, exclusive creation, refused attachments and bounded copies.
#include "MacSharedMemory.h"
#include "MultiSharedMemory.h"
#include "OrvaleFrameRecord.h"
#include "TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exercises shared segments from both ends within one process: one object creates a segment under
// a key, a second attaches by the same key and must see the first one's bytes. Buffers are often
// longer than the transfer and filled with a known byte, so an overrun or an unwanted copy shows
// as a changed byte. The sizes turn on kOrvaleFrameRecordSize: one record fits a single block, and
// one byte more makes MultiSharedMemory use a second.
QString freshKey()
{
    return QUuid::createUuid().toString();
}

// Looks at the path itself and does not follow a link. If lstat fails, the zeroed struct gives
// mode 0, which matches neither 0700 nor 0600, so a missing file fails the check.
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(MacSharedMemory, CreatesOwnerOnlyFileInPrivateFolderAndRemovesIt)
{
    TempHome home;
    const QString key = freshKey();
    const QString path = MacSharedMemory::segmentPath(key);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(home.runtime() + "/lumovenxo/"));
    {
        MacSharedMemory mem;
        mem.setKey(key);
        ASSERT_TRUE(mem.create(kOrvaleFrameRecordSize));
        EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700u);
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(QFileInfo(path).size(), kOrvaleFrameRecordSize);

        // A second creator of the same key does not take over the file.
        MacSharedMemory again;
        again.setKey(key);
        EXPECT_FALSE(again.create(kOrvaleFrameRecordSize));
        // The refused creator must also leave the first one's file in place.
        EXPECT_TRUE(QFile::exists(path));

        mem.detach();
        // Checked while mem still lives, so the removal is the work of detach() and not of the
        // destructor.
        EXPECT_FALSE(QFile::exists(path));
        mem.detach(); // a second release touches nothing
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MacSharedMemory, WriteAndReadAreBoundedBySegmentAndLength)
{
    TempHome home;
    const QString key = freshKey();
    MacSharedMemory writer;
    writer.setKey(key);
    ASSERT_TRUE(writer.create(kOrvaleFrameRecordSize));
    MacSharedMemory reader;
    reader.setKey(key);
    ASSERT_TRUE(reader.attach(kOrvaleFrameRecordSize));

    std::vector<unsigned char> big(200000);
    // 31 is odd, so the low byte takes all 256 values before it repeats (0, 31, 62, and 279 - 256
    // = 23 at index 9). A copy shifted by fewer than 256 bytes therefore shows.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i * 31);
    writer.write(big.data(), static_cast<int>(big.size())); // copies the segment's size only

    // The read asks for 16 bytes more than the segment holds; the first byte past the segment's
    // size must keep 0xEE.
    std::vector<unsigned char> out(kOrvaleFrameRecordSize + 16, 0xEE);
    reader.read(out.data(), kOrvaleFrameRecordSize + 16);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + kOrvaleFrameRecordSize, big.begin()));
    EXPECT_EQ(out[kOrvaleFrameRecordSize], 0xEE);

    std::vector<unsigned char> small(200, 0xAB);
    reader.read(small.data(), 100);
    EXPECT_TRUE(std::equal(small.begin(), small.begin() + 100, big.begin()));
    EXPECT_EQ(small[100], 0xAB);
}

TEST(MacSharedMemory, RefusedSegmentsCopyNothing)
{
    TempHome home;
    const QString folder = MacSharedMemory::segmentFolder();
    ASSERT_FALSE(folder.isEmpty());

    // Missing, short, and linked files are not mapped.
    const QString shortKey = freshKey();
    QFile shortFile(folder + "/" + shortKey);
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, 'x'));
    shortFile.close();
    const QString linkKey = freshKey();
    const QString target = home.path() + "/target";
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The target has the full record size, so only the link can be the reason for the refusal.
    t.write(QByteArray(kOrvaleFrameRecordSize, 'x'));
    t.close();
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder + "/" + linkKey).constData()), 0);

    // In turn: a key with no file, a file of 100 bytes, and a link to a file of the right size.
    for (const QString& key : { freshKey(), shortKey, linkKey }) {
        MacSharedMemory mem;
        mem.setKey(key);
        EXPECT_FALSE(mem.attach(kOrvaleFrameRecordSize)) << key.toStdString();
        EXPECT_FALSE(mem.isAttached());
        std::vector<char> out(64, 'q');
        mem.read(out.data(), 64);
        EXPECT_EQ(out, std::vector<char>(64, 'q'));
    }

    // A creator does not follow a planted link either.
    MacSharedMemory creator;
    creator.setKey(linkKey);
    EXPECT_FALSE(creator.create(kOrvaleFrameRecordSize));
    std::vector<char> out(8, 'q');
    creator.read(out.data(), 8);
    EXPECT_EQ(out, std::vector<char>(8, 'q'));
}

TEST(MacSharedMemory, FolderThatOthersCanEnterIsNotUsed)
{
    TempHome home;
    // The umask can take bits from the mode given to mkdir, so chmod follows to make it exactly
    // 0755.
    ASSERT_EQ(::mkdir(QFile::encodeName(home.runtime() + "/lumovenxo").constData(), 0755), 0);
    ::chmod(QFile::encodeName(home.runtime() + "/lumovenxo").constData(), 0755);
    const QString folder = MacSharedMemory::segmentFolder();
    EXPECT_FALSE(folder.startsWith(home.runtime()));
}

TEST(MultiSharedMemory, SpreadsOverRecordSizedBlocks)
{
    MultiSharedMemory one;
    one.setKey(freshKey());
    ASSERT_TRUE(one.create(kOrvaleFrameRecordSize));
    EXPECT_EQ(one.blockCount(), 1);

    const QString key = freshKey();
    MultiSharedMemory two;
    two.setKey(key);
    // One byte over a record needs a second block, although that block carries a single byte of
    // data.
    ASSERT_TRUE(two.create(kOrvaleFrameRecordSize + 1));
    EXPECT_EQ(two.blockCount(), 2);
    MultiSharedMemory reader;
    reader.setKey(key);
    ASSERT_TRUE(reader.attach(kOrvaleFrameRecordSize + 1));

    std::vector<char> data(kOrvaleFrameRecordSize + 1);
    // The pattern repeats every 251 bytes, so blocks joined in the wrong place show up unless they
    // are off by a multiple of 251.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    two.write(data.data(), static_cast<int>(data.size()));
    std::vector<char> out(data.size() + 4, 'q');
    reader.read(out.data(), static_cast<int>(out.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_EQ(out[data.size()], 'q');
    reader.detach();
    EXPECT_FALSE(reader.isAttached());
    EXPECT_EQ(reader.blockCount(), 0);
}

// Bytes written in place (or copied in) by one side, seen in place by the other; a view that would run past one
// piece of the segment is refused without holding it (a write after it would wait for ever).
TEST(SharedMemoryLock, ShowsTheSegmentInPlaceAndOnlyInOnePiece)
{
    TempHome home;
    const struct
    {
        const char* kind;
        int size;
    } cases[] = { { "mac", kOrvaleFrameRecordSize }, { "multi", kOrvaleFrameRecordSize + 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const bool mac = QByteArray(c.kind) == "mac";
        const QString key = freshKey();
        std::unique_ptr<ISharedMemory> writer(
            mac ? static_cast<ISharedMemory*>(new MacSharedMemory) : new MultiSharedMemory);
        std::unique_ptr<ISharedMemory> reader(
            mac ? static_cast<ISharedMemory*>(new MacSharedMemory) : new MultiSharedMemory);
        writer->setKey(key);
        reader->setKey(key);
        ASSERT_TRUE(writer->create(c.size));
        ASSERT_TRUE(reader->attach(c.size));
        // Both kinds refuse this for different reasons: the mac segment has only one record's
        // bytes, while the multi segment has enough bytes but they lie in two blocks.
        EXPECT_EQ(reader->lock(kOrvaleFrameRecordSize + 1), nullptr);
        EXPECT_EQ(reader->lock(0), nullptr);
        // The first round goes in through write(), the second in place through the writer's own
        // lock(); the reader must see both the same way.
        for (const char fill : { 'a', 'b' }) {
            if (fill == 'a') {
                const std::vector<char> data(kOrvaleFrameRecordSize, fill);
                writer->write(data.data(), static_cast<int>(data.size()));
            } else {
                void* place = writer->lock(kOrvaleFrameRecordSize);
                ASSERT_NE(place, nullptr);
                std::memset(place, fill, kOrvaleFrameRecordSize);
                writer->unlock();
            }
            const auto* view = static_cast<const char*>(reader->lock(kOrvaleFrameRecordSize));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view[0], fill);
            EXPECT_EQ(view[kOrvaleFrameRecordSize - 1], fill);
            // The next round's writer needs the lock, so the view must be given back first.
            reader->unlock();
        }
    }
}
