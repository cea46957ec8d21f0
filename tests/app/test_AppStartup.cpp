/*
 * Covers small start-up helpers: the argument list and launcher used for a restart, a style hint
 * override, and the main-thread check. The launcher and the recorded thread id are process-wide,
 * so the tests that change them put them back.
 */
#include "AppGlobals.h"
#include "AppRestart.h"
#include "QProxyStyleEx.h"
#include "Util.h"

#include <QComboBox>
#include <gtest/gtest.h>

TEST(AppRestart, ClearCacheComesFirstAndEachArgumentOnce)
{
    // The third row shows the rule: ClearCache moves to the front and the second "--a" is dropped,
    // while the rest keep their first-seen order. The last row shows that the match is
    // case-sensitive.
    struct Case
    {
        QStringList kept;
        QStringList expected;
    } cases[] = {
        {{}, {"ClearCache"}},
        {{"ClearCache"}, {"ClearCache"}},
        {{"--a", "ClearCache", "--a", "b"}, {"ClearCache", "--a", "b"}},
        {{"clearcache"}, {"ClearCache", "clearcache"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restartArgumentsForClearCache(c.kept), c.expected) << c.kept.join(' ').toStdString();
}

TEST(AppRestart, InjectedLauncherReceivesTheRestart)
{
    QString program;
    QStringList args;
    setRestartLauncher([&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return true;
    });
    EXPECT_TRUE(launchDetached("/bin/prog", restartArgumentsForClearCache({"x", "ClearCache", "x"})));
    // The launcher refers to locals of this test, so it has to be removed before they go out of
    // scope.
    setRestartLauncher(nullptr);
    EXPECT_EQ(program, "/bin/prog");
    EXPECT_EQ(args, QStringList({"ClearCache", "x"}));
}

TEST(QProxyStyleEx, ComboBoxOpensAPlainListAndOtherHintsPassThrough)
{
    QProxyStyleEx style;
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup), 0);
    EXPECT_EQ(style.styleHint(QStyle::SH_DialogButtonLayout), style.baseStyle()->styleHint(QStyle::SH_DialogButtonLayout));
}

TEST(AppUtil, MainThreadIsUnknownUntilRecorded)
{
    const auto saved = g_mainThreadId;
    // A default-constructed id equals that of no running thread, so the check answers false until
    // an id is recorded.
    g_mainThreadId = std::thread::id();
    EXPECT_FALSE(Util_IsCurrentInMainThread());
    g_mainThreadId = std::this_thread::get_id();
    EXPECT_TRUE(Util_IsCurrentInMainThread());
    bool other = true;
    // Joining at once makes the result ready to read, and its initial true proves that the thread
    // really wrote false.
    std::thread([&] { other = Util_IsCurrentInMainThread(); }).join();
    EXPECT_FALSE(other);
    g_mainThreadId = saved;
}
