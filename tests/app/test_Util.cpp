/*
 * Checks the Util functions: resource paths, style sheets, nine-patch drawing, object traversal,
 * sizes, files, threads and windows. Most tests call a function and compare its result directly;
 * the folder deletion tests also read the reports it leaves in the analytics outbox. File tests
 * share a fixture with a TempHome and a temporary folder. Tests that change process-wide state,
 * such as the message handler or g_mainThreadId, put it back themselves.
 */
#include "AnalyticsOutbox.h"
#include "AppGlobals.h"
#include "CLocalLog.h"
#include "TempHome.h"
#include "Util.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

// Outlives a single test, so whoever installs captureDebug clears it first.
QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

void captureDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg)
        g_debugLines << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Keeps the outbox order and repeats, so comparing with a one-element list also proves that the
// event was sent exactly once.
QStringList outboxMessages(const QString& event)
{
    QStringList messages;
    for (const OutboxEvent& e : readAnalyticsOutbox())
        if (e.event == event)
            messages << e.message;
    return messages;
}

// Writes one byte, which the file size check relies on. A failed ASSERT here leaves only this
// helper; the calling test goes on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(UtilResourcePath, OrdinaryDensityUsesImgs)
{
    // The offscreen screen has the ratio 1.
    EXPECT_FALSE(Util_IsScreenHighDPI(nullptr));
    EXPECT_EQ(getQrcResFullPath("pop_shadow"), ":/imgs/pop_shadow");
    // A null window or widget is accepted and gives the ratio 1 here.
    EXPECT_DOUBLE_EQ(getScreenDevicePixelRatioDPI(nullptr), 1.0);
    EXPECT_DOUBLE_EQ(Util_getWidgetScreenDevicePixelRatioDPI(nullptr), 1.0);
}

TEST(UtilBackgroundImage, StyleSheetRewrites)
{
    struct Case
    {
        const char* name;
        QString before;
        QStringList images; // normal, hover, pressed, focus, disabled
        QString after;
    };
    // The rule appended for the normal image. Its trailing space is part of the exact text
    // compared below.
    const QString n = "QPushButton{border-image: url(:/imgs/btn_update_n);} ";
    // In the worked example the old declaration is cut up to its semicolon, the newline and the
    // empty hover rule go, and one rule per given image is appended. With five empty names not
    // even the newline is touched. A declaration without a semicolon is cut to the end of the
    // sheet. A remaining text that does not end in a closing brace gets a semicolon before the new
    // rules. In the last case the empty hover rule stays, because no hover image is given.
    const Case cases[] = {
        { "worked example", "QPushButton{border-image: url(:/imgs/old); color:#FFFFFF;}\nQPushButton:hover{}",
            { "btn_update_n", "btn_update_s" },
            "QPushButton{ color:#FFFFFF;}QPushButton{border-image: url(:/imgs/btn_update_n);} "
            "QPushButton:hover{border-image: url(:/imgs/btn_update_s);} " },
        { "five empty names", "QPushButton{border-image: url(a);}\nQLabel{}", {},
            "QPushButton{border-image: url(a);}\nQLabel{}" },
        { "unterminated declaration", "color:red;border-image: url(x) ; more", { "btn_update_n" },
            "color:red; more;" + n },
        { "no closing semicolon at all", "color:red;border-image: url(x)", { "btn_update_n" }, "color:red;" + n },
        { "plain text gets a semicolon", "color:red", { "btn_update_n" }, "color:red;" + n },
        { "empty sheet", "", { "", "", "p", "f", "d" },
            "QPushButton:pressed{border-image: url(:/imgs/p);} QPushButton:focus{border-image: url(:/imgs/f);} "
            "QPushButton:!enabled{border-image: url(:/imgs/d);} " },
        { "empty rules only for given states", "QPushButton{} ; QPushButton:hover{}", { "btn_update_n" },
            "QPushButton:hover{}" + n },
    };
    for (const Case& c : cases) {
        QPushButton button;
        button.setStyleSheet(c.before);
        QStringList images = c.images;
        // Cases list only the leading names they need; the rest count as not given.
        while (images.size() < 5)
            images << QString();
        setWidgetBackgroundImage(&button, images[0], images[1], images[2], images[3], images[4]);
        EXPECT_EQ(button.styleSheet(), c.after) << c.name;
    }
    setWidgetBackgroundImage(nullptr, "a"); // nothing to do, no crash
}

TEST(UtilBackgroundImage, UsesTheWidgetsClassName)
{
    QCheckBox box;
    // The selector in the new rule must be QCheckBox here, not a fixed QPushButton, or the rule
    // would not apply to the widget.
    setWidgetBackgroundImage(&box, "tip_1");
    EXPECT_EQ(box.styleSheet(), "QCheckBox{border-image: url(:/imgs/tip_1);} ");
}

TEST(UtilNinePatch, CornersAreCopiedAndEdgesStretched)
{
    // A 60 x 60 source: every piece a colour of its own, the corners with a per-pixel pattern.
    QImage src(60, 60, QImage::Format_ARGB32);
    const QColor pieces[3][3] = { { Qt::red, Qt::green, Qt::blue }, { Qt::cyan, Qt::magenta, Qt::yellow },
        { Qt::darkRed, Qt::darkGreen, Qt::darkBlue } };
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Splits the source into thirds: 0 to 19, 20 to 39 and 40 to 59 on each axis.
            const int col = x < 20 ? 0 : x < 40 ? 1 : 2, row = y < 20 ? 0 : y < 40 ? 1 : 2;
            const bool corner = col != 1 && row != 1;
            // The corner colour changes with x and y, so a corner that is shifted or scaled by
            // even one pixel shows up. The largest value, 59 * 4 = 236, still fits a colour
            // channel.
            src.setPixel(x, y, corner ? qRgb(x * 4, y * 4, (x + y) % 256) : pieces[row][col].rgb());
        }
    // With 20 pixel corners this leaves a middle of 60 x 40, against 20 x 20 in the source, so the
    // two axes stretch by different factors.
    QPixmap target(100, 80);
    target.fill(Qt::black);
    ASSERT_TRUE(Util_NinePatch(QPixmap::fromImage(src), QPoint(20, 20), QPoint(20, 20), target));
    const QImage out = target.toImage().convertToFormat(QImage::Format_ARGB32);

    // Corners pixel for pixel.
    const QPoint corners[4][2]
        = { { { 0, 0 }, { 0, 0 } }, { { 40, 0 }, { 80, 0 } }, { { 0, 40 }, { 0, 60 } }, { { 40, 40 }, { 80, 60 } } };
    // Each pair holds a corner's origin in the source and then in the target. The bottom-right one
    // goes from (40, 40) to (100 - 20, 80 - 20) = (80, 60).
    for (const auto& c : corners)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(out.pixel(c[1] + QPoint(x, y)), src.pixel(c[0] + QPoint(x, y)))
                    << "corner at " << c[1].x() << "," << c[1].y();

    // Edges and centre fill their stretched rectangles: top/bottom 60 x 20, left/right 20 x 40, centre 60 x 40.
    const struct
    {
        QRect rect;
        QColor color;
    } stretched[] = { { QRect(20, 0, 60, 20), Qt::green }, { QRect(20, 60, 60, 20), Qt::darkGreen },
        { QRect(0, 20, 20, 40), Qt::cyan }, { QRect(80, 20, 20, 40), Qt::yellow },
        { QRect(20, 20, 60, 40), Qt::magenta } };
    for (const auto& s : stretched)
        for (int y = s.rect.top(); y <= s.rect.bottom(); ++y)
            for (int x = s.rect.left(); x <= s.rect.right(); ++x)
                ASSERT_EQ(QColor(out.pixel(x, y)), s.color) << x << "," << y;
}

TEST(UtilNinePatch, EmptySourceOrTargetFails)
{
    QPixmap source(60, 60);
    source.fill(Qt::red);
    QPixmap nullTarget;
    EXPECT_FALSE(Util_NinePatch(source, QPoint(20, 20), QPoint(20, 20), nullTarget));
    EXPECT_TRUE(nullTarget.isNull());
    QPixmap target(10, 10);
    target.fill(Qt::blue);
    EXPECT_FALSE(Util_NinePatch(QPixmap(), QPoint(20, 20), QPoint(20, 20), target));
    EXPECT_EQ(QColor(target.toImage().pixel(5, 5)), QColor(Qt::blue)); // untouched
}

TEST(UtilTraversal, VisitsMatchingChildrenDepthFirst)
{
    // The tree is root with a, box and check, where box holds b and tool. Children are visited in
    // creation order, so the order of these lines decides the expected lists.
    QWidget root;
    auto* a = new QPushButton(&root);
    a->setObjectName("a");
    auto* box = new QWidget(&root);
    box->setObjectName("box");
    auto* b = new QPushButton(box);
    b->setObjectName("b");
    auto* tool = new QToolButton(box);
    tool->setObjectName("tool");
    auto* check = new QCheckBox(&root);
    check->setObjectName("check");

    QStringList seen;
    util_TraversalSubObject(
        &root, "QAbstractButton", [&](QObject* o) { seen << o->objectName(); }, true);
    // box is no button and is not reported itself, but the search still goes into it, and does so
    // before moving on to check.
    EXPECT_EQ(seen, QStringList({ "a", "b", "tool", "check" }));
    seen.clear();
    util_TraversalSubObject(
        &root, "QAbstractButton", [&](QObject* o) { seen << o->objectName(); }, false);
    // Without recursion the buttons inside box are missing.
    EXPECT_EQ(seen, QStringList({ "a", "check" }));
    seen.clear();
    // The class name "*" filters nothing out, so both children of box are reported.
    util_TraversalSubObject(
        box, "*", [&](QObject* o) { seen << o->objectName(); }, false);
    EXPECT_EQ(seen, QStringList({ "b", "tool" }));

    // A known policy is set first, so that finding it unchanged afterwards shows the call left
    // these two alone.
    tool->setFocusPolicy(Qt::StrongFocus);
    check->setFocusPolicy(Qt::StrongFocus);
    util_setAttachWndSubBtns_NoFocus(&root);
    EXPECT_EQ(a->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(tool->focusPolicy(), Qt::StrongFocus); // only push buttons
    EXPECT_EQ(check->focusPolicy(), Qt::StrongFocus);
}

TEST(UtilSizes, ProportionalScale)
{
    // The width allows a factor of 0.5 and the height a factor of 1. With false the smaller one is
    // used and the result fits inside; with true the larger one is used and the result covers the
    // target.
    EXPECT_EQ(Util_ProportionalScaleSize({ 200, 100 }, { 100, 100 }, false), QSize(100, 50));
    EXPECT_EQ(Util_ProportionalScaleSize({ 200, 100 }, { 100, 100 }, true), QSize(200, 100));
    // A zero or negative side in either argument gives an empty size instead of a division by
    // zero.
    for (QSize bad : { QSize(0, 100), QSize(100, -1) }) {
        EXPECT_EQ(Util_ProportionalScaleSize(bad, { 100, 100 }, false), QSize(0, 0));
        EXPECT_EQ(Util_ProportionalScaleSize({ 100, 100 }, bad, true), QSize(0, 0));
    }
    // The tolerance lies between the two differences tried, 0.0000001 and 0.00001.
    EXPECT_TRUE(Util_IsEqual(1.0, 1.0000001));
    EXPECT_FALSE(Util_IsEqual(1.0, 1.00001));
}

// Gives file tests a temporary folder to fill and a TempHome for the log and reports. TearDown
// lets go of the log before these members are destroyed.
class UtilFilesTest : public ::testing::Test
{
protected:
    void TearDown() override { CLocalLog::PureInstance(); }
    TempHome home;
    QTemporaryDir tmp;
};

TEST_F(UtilFilesTest, FileQueries)
{
    const QString file = tmp.path() + "/f.txt";
    touch(file);
    EXPECT_TRUE(Util_IsFileExist(file));
    // A folder does not count as an existing file.
    EXPECT_FALSE(Util_IsFileExist(tmp.path()));
    EXPECT_FALSE(Util_IsFileExist(tmp.path() + "/missing"));
    EXPECT_EQ(Util_GetFileSize(file), 1);
    // Size 0 also stands for a missing file, so the size alone cannot tell it from an empty one.
    EXPECT_EQ(Util_GetFileSize(tmp.path() + "/missing"), 0);
    // Backslashes count as separators and may be mixed with slashes. Left as they are, they would
    // be ordinary characters in a Unix file name and a/b/c would not appear.
    EXPECT_TRUE(Util_CreateMutilDir(tmp.path() + "\\a\\b/c"));
    EXPECT_TRUE(QFileInfo(tmp.path() + "/a/b/c").isDir());
    EXPECT_EQ(Util_GetFileVersion("/some/file"), QString());
}

TEST_F(UtilFilesTest, DelDirRemovesOnlyTheFolder)
{
    // parent/victim/{file, sub/file, link-to-outside-folder, link-to-outside-file}; parent is otherwise empty.
    const QString parent = tmp.path() + "/parent";
    const QString victim = parent + "/victim";
    const QString outside = tmp.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(victim + "/sub"));
    ASSERT_TRUE(QDir().mkpath(outside));
    touch(victim + "/file");
    touch(victim + "/sub/file");
    touch(outside + "/keep");
    // The links lead out of the victim: deletion has to remove the links themselves without
    // entering or deleting what they point to. The surviving outside/keep shows this for both.
    ASSERT_TRUE(QFile::link(outside, victim + "/dirlink"));
    ASSERT_TRUE(QFile::link(outside + "/keep", victim + "/filelink"));

    EXPECT_TRUE(Util_DelDir(victim));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(parent).isDir()); // the emptied parent stays
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
}

TEST_F(UtilFilesTest, DelDirOfALinkRemovesTheLinkOnly)
{
    const QString target = tmp.path() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    touch(target + "/keep");
    ASSERT_TRUE(QFile::link(target, tmp.path() + "/link"));
    EXPECT_TRUE(Util_DelDir(tmp.path() + "/link"));
    // isSymLink looks at the link itself, whereas exists would follow it to the target.
    EXPECT_FALSE(QFileInfo(tmp.path() + "/link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + "/keep"));
}

TEST_F(UtilFilesTest, DelDirEdgeCases)
{
    EXPECT_FALSE(Util_DelDir(QString()));
    // A missing path counts as success but is still reported, with only its last part, "here", as
    // the message. The empty path before it fails and adds no message to this event.
    EXPECT_TRUE(Util_DelDir(tmp.path() + "/nothing/here"));
    CLocalLog::ShareInstance()->flush();
    EXPECT_EQ(outboxMessages("app_Util_DelDir_path_wrong"), QStringList { "here" });

    // A hidden entry is left alone, so the folder stays and the result is false.
    const QString hidden = tmp.path() + "/hidden";
    ASSERT_TRUE(QDir().mkpath(hidden));
    touch(hidden + "/.dot");
    touch(hidden + "/plain");
    EXPECT_FALSE(Util_DelDir(hidden));
    EXPECT_TRUE(QFileInfo::exists(hidden + "/.dot"));
    EXPECT_FALSE(QFileInfo::exists(hidden + "/plain"));
}

TEST_F(UtilFilesTest, DelDirReportsAnUndeletableFileAndGoesOn)
{
    const QString folder = tmp.path() + "/stuck";
    ASSERT_TRUE(QDir().mkpath(folder + "/locked"));
    // By name, a and z lie on either side of locked, so stopping at the failure would be likely to
    // leave one of them behind.
    touch(folder + "/a");
    touch(folder + "/locked/pinned");
    touch(folder + "/z");
    // The file cannot be removed: an immutable file for root, a read-only folder for everyone else.
    const bool root = geteuid() == 0;
    const QString pinned = folder + "/locked/pinned";
    // Deleting a file needs write permission on its folder, not on the file, and root is not bound
    // by permission bits. QProcess::execute gives a nonzero value when chattr fails or cannot be
    // started, so the test is then skipped.
    bool locked = root ? QProcess::execute("chattr", { "+i", pinned }) == 0
                       : QFile::setPermissions(folder + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!locked)
        GTEST_SKIP() << "cannot make a file undeletable here";

    EXPECT_FALSE(Util_DelDir(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + "/a"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/z")); // went on after the failure
    EXPECT_TRUE(QFileInfo::exists(pinned));
    CLocalLog::ShareInstance()->flush();
    // One report for the file that failed, with its bare name; the folders that could not be
    // removed because of it add none to this event.
    EXPECT_EQ(outboxMessages("app_Util_DelDir_delfile_fail"), QStringList { "pinned" });

    // Unlocks the file so that the temporary folder can be removed. The checks above are EXPECTs,
    // which do not leave the test, so a failed one does not skip this step.
    if (root)
        QProcess::execute("chattr", { "-i", pinned });
    else
        QFile::setPermissions(
            folder + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(UtilTemporaryName, FormatAndSameSecondDraw)
{
    // The groups are the date and time to the second, three further digits, and a number of one or
    // two digits.
    const QRegularExpression shape("^brenzo_(\\d{8}_\\d{6})_(\\d{3})_(\\d{1,2})\\.jpg$");
    QRegularExpressionMatch a, b;
    // The two calls may fall on either side of a full second, which would give them different
    // numbers; a new pair is then tried, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        a = shape.match(Util_GetTemporaryFileName(".jpg"));
        // An empty prefix falls back to the same brenzo_ as no prefix at all.
        b = shape.match(Util_GetTemporaryFileName(".jpg", ""));
        ASSERT_TRUE(a.hasMatch());
        ASSERT_TRUE(b.hasMatch());
        if (a.captured(1) == b.captured(1))
            break;
    }
    ASSERT_EQ(a.captured(1), b.captured(1));
    // Within one second the last number repeats, so it does not help to keep two names apart.
    EXPECT_EQ(a.captured(3), b.captured(3)); // seeded with the same second
    EXPECT_TRUE(Util_GetTemporaryFileName(".png", "shot_").startsWith("shot_"));
}

TEST(UtilThreads, MainThreadNeedsARecordedThread)
{
    const std::thread::id saved = g_mainThreadId;
    // A default-constructed id belongs to no running thread, so the comparison fails even on the
    // main thread until an id is recorded.
    g_mainThreadId = std::thread::id();
    EXPECT_FALSE(Util_IsCurrentInMainThread());
    g_mainThreadId = std::this_thread::get_id();
    EXPECT_TRUE(Util_IsCurrentInMainThread());
    // Starts as true, so the false expected below must come from the thread. The join makes its
    // write visible before the value is read.
    bool other = true;
    std::thread([&] { other = Util_IsCurrentInMainThread(); }).join();
    EXPECT_FALSE(other);
    g_mainThreadId = saved;

    g_IsAppWillBeForceTerminated = true;
    EXPECT_TRUE(Util_IsAppWillBeForceTerminated());
    g_IsAppWillBeForceTerminated = false;
    EXPECT_FALSE(Util_IsAppWillBeForceTerminated());
}

TEST(UtilMainWindow, FollowsTheWindowsLife)
{
    // Created on the heap so that it can be destroyed in the middle of the test.
    auto* window = new QWidget;
    Util_SetMainWindow(window);
    EXPECT_EQ(Util_GetMainWindow(), window);
    delete window;
    // The getter must answer null once the window is gone, not a dangling pointer.
    EXPECT_EQ(Util_GetMainWindow(), nullptr);
}

TEST(UtilWindow, WindowFromWidget)
{
    QWidget top;
    auto* child = new QWidget(&top);
    EXPECT_EQ(Util_GetWindowFromWidget(&top), nullptr);
    // Asking for winId() creates the native window; until then there is no window handle to find,
    // as the null above shows.
    top.winId();
    EXPECT_EQ(Util_GetWindowFromWidget(&top), top.windowHandle());
    // The child has no native window of its own, so the answer comes from its top-level widget.
    EXPECT_EQ(Util_GetWindowFromWidget(child), top.windowHandle());
}

TEST(UtilScopeTimer, WritesTheElapsedTime)
{
    g_debugLines.clear();
    g_previousHandler = qInstallMessageHandler(captureDebug);
    {
        // The time is written when the timer is destroyed at the end of this block, so the handler
        // has to stay installed until after it.
        CMeasureTimeDuration timer("加载");
    }
    qInstallMessageHandler(g_previousHandler);
    ASSERT_EQ(g_debugLines.size(), 2);
    EXPECT_EQ(g_debugLines[0], QString()); // an empty line first
    EXPECT_TRUE(QRegularExpression("^-\\+-\\+-加载耗时-\\+-\\+-: \\d+ ms$").match(g_debugLines[1]).hasMatch())
        << g_debugLines[1].toStdString();
}
