/*
 * Checks when script contexts come and go as a page with a sub-frame loads and is then replaced,
 * and how failed loads are reported. The tests write pages to disk, steer the browser with
 * createBrowser() and loadUrl(), and read the renderer's contextCreated, contextReleased and
 * loadError messages. The first argument of the two context messages identifies the context, which
 * lets a release be matched with its creation.
 */
#include <QUrl>

#include "RendererFixture.h"

class CefFramesAndContexts : public BackendFixture
{
protected:
    QString rendererProgram() const override { return QStringLiteral(CEF_TEST_RENDERER); }
    QString extensionDirectory() const override { return QStringLiteral(CEF_TEST_EXTENSION_DIR); }
};
LUMO_BOTH_BACKENDS(CefFramesAndContexts);

TEST_P(CefFramesAndContexts, SubFrameGetsOwnContextAndNavigationReleasesContexts)
{
    ASSERT_TRUE(start());
    // Both documents set pageScriptRan in their first script. A context reported only after that
    // script would therefore carry true in argument 3, which is checked below.
    const QString child
        = writePage("child.html", "<script>window.pageScriptRan = 1; native.report('child', 1);</script>");
    const QString main = writePage("main.html", R"(<script>window.pageScriptRan = 1;</script>
<iframe src="child.html" name="kid"></iframe><script>native.report('main', typeof native);</script>)");
    const QString next = writePage("next.html", "<script>native.report('entered', native.enterAll());</script>");
    channel_->createBrowser(1, main);

    // The main document's context is expected first, because the iframe is met only while that
    // document is being parsed.
    auto mainCreated = take("contextCreated");
    auto childCreated = take("contextCreated");
    ASSERT_TRUE(mainCreated && childCreated);
    EXPECT_TRUE(mainCreated->GetArgumentList()->GetBool(1));
    EXPECT_FALSE(childCreated->GetArgumentList()->GetBool(1));
    EXPECT_EQ(childCreated->GetArgumentList()->GetString(2).ToString(), child.toStdString());
    // Each context exists before any script of its document ran.
    EXPECT_FALSE(mainCreated->GetArgumentList()->GetBool(3));
    EXPECT_FALSE(childCreated->GetArgumentList()->GetBool(3));
    EXPECT_NE(mainCreated->GetArgumentList()->GetString(0), childCreated->GetArgumentList()->GetString(0));
    ASSERT_TRUE(take("child"));
    ASSERT_TRUE(take("main"));

    channel_->loadUrl(1, next);
    auto released1 = take("contextReleased");
    auto released2 = take("contextReleased");
    ASSERT_TRUE(released1 && released2);
    // The sub-frame goes first, then the main frame's own context.
    EXPECT_EQ(released1->GetArgumentList()->GetString(0), childCreated->GetArgumentList()->GetString(0));
    EXPECT_EQ(released2->GetArgumentList()->GetString(0), mainCreated->GetArgumentList()->GetString(0));

    auto entered = take("entered");
    ASSERT_TRUE(entered);
    CefRefPtr<CefListValue> results = entered->GetArgumentList()->GetList(0);
    ASSERT_TRUE(results);
    // The renderer still holds the contexts in creation order: main.html at 0, child.html at 1 and
    // next.html at 2. Entering a released context must fail, not crash, so the list reads false,
    // false, true.
    ASSERT_EQ(results->GetSize(), 3u);
    EXPECT_FALSE(results->GetBool(0)); // released main-frame context
    EXPECT_FALSE(results->GetBool(1)); // released sub-frame context
    EXPECT_TRUE(results->GetBool(2)); // the current one
}

TEST_P(CefFramesAndContexts, LoadErrorsReachTheLoadHandlerAndTheBrowserSide)
{
    ASSERT_TRUE(start());
    channel_->createBrowser(1, QUrl::fromLocalFile(dir_.filePath("missing.html")).toString());
    auto error = take("loadError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetArgumentList()->GetInt(0), ERR_FILE_NOT_FOUND);
    // A failed load must also finish for the load handler, where its last entry is of kind "error"
    // and not "end".
    ASSERT_TRUE(waitForMainLoadEnd());
    EXPECT_EQ(loads_.back().kind, "error");

    channel_->loadUrl(1, "ftp://example.invalid/x");
    error = take("loadError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetArgumentList()->GetInt(0), ERR_UNKNOWN_URL_SCHEME);

    // After two failures the same browser must still load a page and give it a context.
    channel_->loadUrl(1, "about:blank");
    auto created = take("contextCreated");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetArgumentList()->GetString(2).ToString(), "about:blank");
}
