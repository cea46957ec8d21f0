#include "AbilityFixture.h"

#include <QJsonDocument>

const char AbilityFixture::kHelpers[] = R"(<script>
function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', typeof x === 'string' ? x : JSON.stringify(x)); }
function reg() { NaBridge.Corvel.callNative('reg', function (t) { r(t); }); }
function call(m, p) { return NaBridge.Corvel.callNative(m, typeof p === 'string' ? p : JSON.stringify(p)); }
</script>)";

void AbilityFixture::open(const std::string& body, const std::string& path)
{
    ASSERT_TRUE(startHelper());
    page_ = trustedPage(path, std::string(kHelpers) + body + "<script>r('ready');</script>");
    channel_->createBrowser(1, page_);
    ASSERT_EQ(report(), "ready");
}

void AbilityFixture::js(const std::string& code)
{
    ASSERT_TRUE(channel_->executeJavaScript(1, QString::fromStdString(code), page_));
}

QJsonObject AbilityFixture::next(int timeoutMs)
{
    return QJsonDocument::fromJson(report(timeoutMs).toUtf8()).object();
}
