/*
 * Opens a page in the real helper, runs script in it and hands its reports back to the ability
 * tests. useSdk and setEnv come before open, because their environment variables are meant for the
 * helper that open starts; after that a test alternates js with next or report. The SDK's calls
 * come back on a second path, a journal file in dir_ that can be read at any moment.
 */
#include "AbilityFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

const char AbilityFixture::kHelpers[] = R"(<script>
function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', typeof x === 'string' ? x : JSON.stringify(x)); }
function reg() { NaBridge.Corvel.callNative('reg', function (t) { r(t); }); }
function call(m, p) { return NaBridge.Corvel.callNative(m, typeof p === 'string' ? p : JSON.stringify(p)); }
</script>)";

// The ready script stands after body, so a registration made in body is in place when open
// returns.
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

void AbilityFixture::TearDown()
{
    BridgeFixture::TearDown();
    // Removed, not set back to an earlier value, so the next test's helper starts without them.
    for (const std::string& name : setEnv_)
        qunsetenv(name.c_str());
}

void AbilityFixture::setEnv(const char* name, const QByteArray& value)
{
    qputenv(name, value);
    setEnv_.push_back(name);
}

void AbilityFixture::useSdk(const QByteArray& nimbraScenario, const QByteArray& faceScenario)
{
    // The file is closed when f goes out of scope, so its text is on disk before a helper can read
    // it.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return dir_.filePath(name).toLocal8Bit();
    };
    // Only the path is set: a second useSdk call replaces the scenarios and leaves the journal's
    // lines alone.
    setEnv("LUMO_NIMBRA_JOURNAL", dir_.filePath("journal").toLocal8Bit());
    setEnv("LUMO_NIMBRA_SCENARIO", write("nimbra.json", nimbraScenario));
    setEnv("LUMO_FACE_SCENARIO", write("face.json", faceScenario));
}

QStringList AbilityFixture::journal() const
{
    QStringList out;
    QFile f(dir_.filePath("journal"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Skips the empty piece after the last newline and a line still being written; a later
        // read gets it whole.
        if (o.isEmpty())
            continue;
        out << o["call"].toString() + " "
                + QString::fromUtf8(QJsonDocument(o["args"].toArray()).toJson(QJsonDocument::Compact));
    }
    return out;
}

QStringList AbilityFixture::journalUntil(const QString& line, int timeoutMs)
{
    QStringList lines;
    waitFor(
        [&] {
            lines = journal();
            return lines.contains(line);
        },
        timeoutMs);
    const int at = lines.indexOf(line);
    return at < 0 ? lines : lines.mid(0, at + 1);
}

QByteArray AbilityFixture::rawLog() const
{
    QByteArray bytes;
    const QDir logs(home_.logFolder());
    for (const QString& name : logs.entryList({ "RENDER_Log_*.log" }, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}
