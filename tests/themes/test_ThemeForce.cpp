// The skin a class starts with: forced once by the school, else the remembered one.
#include "AnalyticsOutbox.h"
#include "ThemeTestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace themetest;

namespace {

// Looks at skin requests from two sides. The outbox events give the order in which the service
// issued them, while the server's log proves that they arrived but not in which order. Both
// helpers take a starting index, so a test that runs many rows counts just the current row's
// requests.
class ThemeForce : public ThemeTest
{
protected:
    // The skins asked for since outbox event number from, in the order the service sent the requests.
    static std::vector<int> issuedSkins(int from)
    {
        std::vector<int> ids;
        const QList<OutboxEvent> events = readAnalyticsOutbox();
        for (int i = from; i < events.size(); ++i) {
            const OutboxEvent& e = events.at(i);
            // The message has the form "themeId: 9,...". mid(9) drops the nine characters of the
            // label, and section keeps what stands before the first comma, here 9.
            if (e.event == "app_theme_themeManager_slot_themeInfoListRequest" && e.message.startsWith("themeId: "))
                ids.push_back(e.message.mid(9).section(',', 0, 0).toInt());
        }
        return ids;
    }

    // The skins requested, in order, from the paths the server saw.
    std::vector<int> requestedSkins(size_t from) const
    {
        std::vector<int> ids;
        const std::string prefix = skinPath("theme/v2/");
        const auto requests = m_server.requests();
        for (size_t i = from; i < requests.size(); ++i) {
            const LocalServer::Request& r = requests[i];
            // What follows the prefix looks like "9/pcapp"; stoi reads the digits and stops at the
            // slash.
            if (r.path.rfind(prefix, 0) == 0)
                ids.push_back(std::stoi(r.path.substr(prefix.size())));
        }
        return ids;
    }
};

constexpr const char* kDir = "<folder>"; // a folder where the file should be: it cannot be read

// Three starting states are told apart: no value leaves the path absent, kDir puts a folder there,
// and other text becomes the file's content. An empty string thus makes an empty file, which is
// not the same as no file.
void place(const QString& path, const std::optional<std::string>& contents)
{
    if (!contents)
        return;
    if (*contents == kDir)
        QDir().mkpath(path);
    else
        writeFile(path, QByteArray::fromStdString(*contents));
}

} // namespace

TEST_F(ThemeForce, TheSkinAClassStartsWith)
{
    using S = std::optional<std::string>;
    const std::string none = R"({"code":0,"data":null})";
    const std::string forced9 = R"({"code":0,"data":{"themeId":9}})";
    // A forced skin is requested and written down if the file does not hold it yet; if it does,
    // with or without a line end, the remembered skins are requested instead. A new file gets "9",
    // an existing one is rewritten as "9\n". An unreadable forced file leads to no request at all.
    // The line "abc" converts to 0 and is requested as such. The requested lists must be
    // ascending, because they are compared with a sorted list.
    const struct
    {
        const char* name;
        int status;
        std::string body;
        S forcedFile, historyFile;
        int thirties;
        std::vector<int> requested;
        S forcedAfter; // nullopt: no file
    } cases[] = {
        { "request failed", 500, none, S(), S("5"), 0, {}, S() },
        { "not JSON", 200, "nope", S(), S("5"), 0, {}, S() },
        { "no forced skin: the remembered one", 200, none, S(), S("5"), 1, { 5 }, S() },
        { "no forced skin, nothing remembered", 200, none, S(), S(), 0, {}, S() },
        { "no forced skin, empty remembered file", 200, none, S(), S(""), 0, {}, S() },
        { "remembered with a line end", 200, none, S(), S("5\n"), 1, { 5 }, S() },
        { "two remembered lines in order", 200, none, S(), S("5\n6\n"), 1, { 5, 6 }, S() },
        { "remembered line that is no number", 200, none, S(), S("abc"), 1, { 0 }, S() },
        { "remembered file unreadable", 200, none, S(), S(kDir), 0, {}, S() },
        { "data no object: the remembered one", 200, R"({"data":[9]})", S(), S("5"), 1, { 5 }, S() },
        { "forced, no file yet", 200, forced9, S(), S("5"), 1, { 9 }, S("9") },
        { "forced, file holds it", 200, forced9, S("9\n"), S("5"), 1, { 5 }, S("9\n") },
        { "forced, file holds it without line end", 200, forced9, S("9"), S(), 0, {}, S("9") },
        { "forced, file holds another", 200, forced9, S("4\n"), S("5"), 1, { 9 }, S("9\n") },
        { "forced, file empty", 200, forced9, S(""), S("5"), 1, { 9 }, S("9\n") },
        { "forced, file unreadable", 200, forced9, S(kDir), S("5"), 0, {}, S(kDir) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cache root for each row.
        m_cacheDir = std::make_unique<QTemporaryDir>();
        cachePath = m_cacheDir->path();
        // Both logs keep growing over the rows, so their sizes are noted before the call to mark
        // where this row begins.
        const size_t from = m_server.requests().size();
        const int outboxFrom = readAnalyticsOutbox().size();
        const QString forcedPath = cache() + "/forceThemeId.txt";
        place(forcedPath, c.forcedFile);
        place(cache() + "/historyThemeId.txt", c.historyFile);
        LocalServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        m_server.setReply("GET", skinPath("pcapp/theme/force"), reply);
        int thirties = 0;
        const QMetaObject::Connection counting = QObject::connect(
            m_tm, &ThemeManager::signal_updatingTheme, m_widget, [&](int p) { thirties += p == 30; });
        // Both flags start out set, so the checks right after the call prove that
        // requestForceTheme resets them itself and not in a later reply.
        m_tm->m_cancelUpdate = true;
        m_tm->m_isSkinning = true;

        m_tm->requestForceTheme();
        EXPECT_FALSE(m_tm->m_cancelUpdate);
        EXPECT_FALSE(m_tm->m_isSkinning);
        ASSERT_TRUE(waitUntil([&] { return m_server.requests().size() > from; }));
        // For rows that expect no skin request this holds at once. The pause after it gives an
        // unwanted request the time to show up.
        ASSERT_TRUE(waitUntil([&] { return requestedSkins(from).size() >= c.requested.size(); }));
        settle(150);
        // The slot refers to this row's local counter, so it must be disconnected before the
        // iteration ends.
        QObject::disconnect(counting);

        EXPECT_EQ(thirties, c.thirties);
        // Each request runs on a thread of its own, so the server may see them in either order.
        std::vector<int> seen = requestedSkins(from);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.requested);
        // This list stays unsorted: for "5\n6\n" it proves that 5 was issued before 6.
        EXPECT_EQ(issuedSkins(outboxFrom), c.requested);
        if (!c.forcedAfter)
            EXPECT_FALSE(QFileInfo::exists(forcedPath));
        else if (*c.forcedAfter == kDir)
            EXPECT_TRUE(QFileInfo(forcedPath).isDir());
        else
            EXPECT_EQ(readFile(forcedPath).toStdString(), *c.forcedAfter);
        // The first request of the row is the one for the forced skin, and it must carry the
        // authorization.
        EXPECT_EQ(m_server.requests().at(from).headers.find("Authorization")->second, kAuthorization);
    }
}

TEST_F(ThemeForce, TheRememberedSkinIsWrittenAloneFirstAndWithALineEndLater)
{
    const QString path = cache() + "/historyThemeId.txt";
    // No file exists yet, so the id is written alone; the second call finds the file and replaces
    // its content instead of appending to it.
    m_tm->historyThemeIdFileExist(7);
    EXPECT_EQ(readFile(path), "7");
    m_tm->historyThemeIdFileExist(8);
    EXPECT_EQ(readFile(path), "8\n");
}
