/*
 * Loads pages over HTTP and HTTPS from a local test server and checks script order, access to
 * local files and certificate checking. serve() sets up a page with two external scripts and an
 * inline one that reports what the first two left on window. An "order" message thus shows that
 * the page ran, and its values show which sources were loaded.
 */
#include <QUrl>

#include "LocalServer.h"
#include "RendererFixture.h"

class CefNetworkPages : public BackendFixture
{
protected:
    QString rendererProgram() const override { return QStringLiteral(CEF_TEST_RENDERER); }
    QString extensionDirectory() const override { return QStringLiteral(CEF_TEST_EXTENSION_DIR); }
    // The inline script runs last, so fromLib reads "lib" only if lib.js was fetched and run
    // before it. It uses typeof for fromFile, so a blocked second source yields "undefined" and
    // the report is still sent.
    static void serve(LocalServer& server, const QString& fileUrl)
    {
        LocalServer::Reply page;
        page.body = "<script src=\"lib.js\"></script><script src=\"" + fileUrl.toStdString()
            + "\"></script><script>native.report('order', window.fromLib, typeof window.fromFile);</script>";
        page.headers["Content-Type"] = "text/html";
        server.setReply("GET", "/page.html", page);
        LocalServer::Reply lib;
        lib.body = "window.fromLib = 'lib';";
        server.setReply("GET", "/lib.js", lib);
    }
};
LUMO_BOTH_BACKENDS(CefNetworkPages);

TEST_P(CefNetworkPages, HttpPageRunsItsScriptSourcesInOrderButReachesNoLocalFile)
{
    // The file really exists, so "undefined" below comes from the refusal and not from a missing
    // file.
    const QString local = writePage("local.js", "window.fromFile = 1;");
    LocalServer server;
    ASSERT_TRUE(server.start());
    serve(server, local);
    ASSERT_TRUE(start());
    channel_->createBrowser(1, QString::fromStdString(server.baseUrl() + "/page.html"));
    auto order = take("order");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->GetArgumentList()->GetString(0).ToString(), "lib");
    EXPECT_EQ(order->GetArgumentList()->GetString(1).ToString(), "undefined");
}

TEST_P(CefNetworkPages, HttpsNeedsATrustedCertificate)
{
    LocalServer server(LocalServer::Scheme::Https);
    ASSERT_TRUE(server.start());
    serve(server, "none.js");
    const QString url = QString::fromStdString(server.baseUrl() + "/page.html");
    {
        ASSERT_TRUE(start());
        channel_->createBrowser(1, url);
        auto error = take("loadError");
        ASSERT_TRUE(error);
        // The code only has to be non-zero; the test does not tie both backends to one particular
        // error.
        EXPECT_NE(error->GetArgumentList()->GetInt(0), 0);
        // The absence of a message can be shown only by waiting, here with a short limit of 100. A
        // report would mean that the page ran despite its certificate.
        EXPECT_FALSE(take("order", 100));
    }
}

TEST_P(CefNetworkPages, HttpsLoadsWithTheTestAuthority)
{
    if (webkit())
        GTEST_SKIP() << "WebKit's network process trusts the system's authorities only";
    LocalServer server(LocalServer::Scheme::Https);
    ASSERT_TRUE(server.start());
    serve(server, "none.js");
    // No extra info is passed; the switch names the test authority's certificate, the one
    // difference in setup from the refused load.
    ASSERT_TRUE(start(nullptr, { "--lumo-ca-file=" + QString::fromStdString(server.caCertPath()) }));
    channel_->createBrowser(1, QString::fromStdString(server.baseUrl() + "/page.html"));
    auto order = take("order");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->GetArgumentList()->GetString(0).ToString(), "lib");
}
