// Request descriptions: version code, public parameters, final address and headers.
#include "NetRequestData.h"
#include "NetTestSupport.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The class room ids are static and outlive a test. They are cleared on both sides, so that
// neither an earlier test's ids nor this one's change the parameters seen elsewhere.
class NetRequestDataTest : public ::testing::Test
{
protected:
    void SetUp() override { NetRequestData::setClassRoomIds(QString(), QString()); }
    void TearDown() override { NetRequestData::setClassRoomIds(QString(), QString()); }
};

TEST(NetRequestDataVc, DottedVersionsToCodes)
{
    // The parts are digits in base 256: "3.5.1" gives 3*65536 + 5*256 + 1 = 197889. An empty part
    // counts as 0, so "1..2" is 65536 + 2. Parts are not limited to a byte: "1.300" is 256 + 300 =
    // 556. Text that is no number counts as 0.
    const std::pair<const char*, const char*> cases[] = {
        { "3.5.1", "197889" },
        { "1..2", "65538" },
        { "1.300", "556" },
        { "a.b", "0" },
        { "", "0" },
        { "7", "7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetRequestData::computeVc(c.first), QString(c.second)) << c.first;
    // Far too many parts saturate rather than overflow.
    EXPECT_EQ(NetRequestData::computeVc("1.0.0.0.0.0.0.0.0.0"), QString::number(std::numeric_limits<qint64>::max()));
}

TEST_F(NetRequestDataTest, PublicParametersWithoutIds)
{
    const QMap<QString, QString> params = NetRequestData::defaultPublicParams();
    // QMap keeps its keys sorted, so the expected list has to be in alphabetical order. These nine
    // are present without any ids.
    EXPECT_EQ(params.keys(), (QStringList { "app", "man", "mod", "os", "ovc", "ovn", "tn", "vc", "vn" }));
    EXPECT_EQ(params.value("app"), nettest::kApp);
    EXPECT_EQ(params.value("vn"), nettest::kVersion);
    EXPECT_EQ(params.value("vc"), "197889");
    EXPECT_EQ(params.value("tn"), "10000i");
    EXPECT_EQ(params.value("os"), "mac");
    EXPECT_EQ(params.value("ovn"), params.value("ovc"));
    EXPECT_EQ(params.value("mod"), "unknown");
    EXPECT_EQ(params.value("man"), "unknown");
}

TEST_F(NetRequestDataTest, ClassRoomIdsJoinAndLeaveTheParameters)
{
    NetRequestData::setClassRoomIds("c1", "s1");
    EXPECT_EQ(NetRequestData::defaultPublicParams().value("classId"), "c1");
    EXPECT_EQ(NetRequestData::defaultPublicParams().value("studentId"), "s1");
    // A call replaces both ids, and an empty one takes its parameter out altogether; it does not
    // send "classId=" with no value.
    NetRequestData::setClassRoomIds("", "s2");
    EXPECT_FALSE(NetRequestData::defaultPublicParams().contains("classId"));
    EXPECT_EQ(NetRequestData::defaultPublicParams().value("studentId"), "s2");
    NetRequestData::setClassRoomIds("", "");
    EXPECT_EQ(NetRequestData::defaultPublicParams().size(), 9);
}

TEST_F(NetRequestDataTest, OwnParametersWinAndTheAddressQueryIsReplaced)
{
    NetRequestData request(
        "http://example.test/path?old=1", QMap<QString, QString> { { "app", "mine" }, { "z", "9" } });
    const QUrl url = request.getUrl();
    const QUrlQuery query(url);
    // Asking for all values shows that the request's own "app" takes the place of the public one
    // and is not sent beside it.
    EXPECT_EQ(query.allQueryItemValues("app"), QStringList { "mine" });
    EXPECT_FALSE(query.hasQueryItem("old"));
    EXPECT_EQ(query.queryItemValue("z"), "9");
    EXPECT_EQ(query.queryItemValue("vn"), nettest::kVersion);
    EXPECT_EQ(url.path(), "/path");
}

TEST_F(NetRequestDataTest, PublicParametersBecomeTheRequestsOwn)
{
    NetRequestData::setClassRoomIds("c1", "s1");
    NetRequestData request("http://example.test/");
    const QString first = request.getUrl().toString();
    EXPECT_TRUE(first.contains("classId=c1")) << first.toStdString();
    // The public parameters were fixed by the time the first address was built, so a later change
    // of ids leaves this request alone. The ids therefore have to be set before a request's
    // address is first asked for.
    NetRequestData::setClassRoomIds("c2", "s2");
    EXPECT_EQ(request.getUrl().toString(), first);
}

TEST_F(NetRequestDataTest, QueryValuesAreEncodedLosslessly)
{
    // Holds the characters that would break a query: a bare "+" is commonly read as a space, "&"
    // and "=" split pairs, "#" ends the query and "%" starts an escape. The last five bytes are
    // two non-ASCII characters in UTF-8. The key "k&=" needs the same care as the values.
    const QString tricky = QString::fromUtf8("a+b&c=d e#f%g\xE4\xB8\xAD\xC3\xBC");
    NetRequestData request("http://example.test/", QMap<QString, QString> { { "q", tricky }, { "k&=", "v" } });
    const QString encoded = request.getUrl().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.contains("q=a%2Bb%26c%3Dd%20e%23f%25g%E4%B8%AD%C3%BC")) << encoded.toStdString();
    EXPECT_TRUE(encoded.contains("k%26%3D=v")) << encoded.toStdString();
}

TEST_F(NetRequestDataTest, KnownAndRawHeaders)
{
    NetRequestData plain("http://example.test/");
    EXPECT_TRUE(plain.allHeaders().value("User-Agent").contains("LumoVenxo/"));

    NetRequestData typed("http://example.test/",
        NetRequestData::KnownHeaders { { QNetworkRequest::ContentTypeHeader, "application/json" } });
    // Content-Type is now given twice, as a known and as a raw header, and the raw value wins. The
    // default User-Agent seen on the plain request is gone once a request brings headers of its
    // own.
    typed.SetRawHeaders({ { "Content-Type", "text/raw" }, { "Authorization", "Bearer t" } });
    const QMap<QByteArray, QByteArray> headers = typed.allHeaders();
    EXPECT_EQ(headers.keys(), (QList<QByteArray> { "Authorization", "Content-Type" }));
    EXPECT_EQ(headers.value("Content-Type"), "text/raw");

    const std::shared_ptr<QNetworkRequest> request = typed.createRequest();
    EXPECT_EQ(request->rawHeader("Content-Type"), "text/raw");
    EXPECT_EQ(request->rawHeader("Authorization"), "Bearer t");
    EXPECT_FALSE(request->hasRawHeader("User-Agent"));
    EXPECT_TRUE(QUrlQuery(request->url()).hasQueryItem("app"));

    // A header kind without a name in the conversion yields an empty string.
    EXPECT_EQ(typed.KnownHeaderKeyToString(QNetworkRequest::KnownHeaders(6)), QString());
    EXPECT_EQ(typed.KnownHeaderKeyToString(QNetworkRequest::ServerHeader), "Server");

    const std::shared_ptr<NetRequestData> copy = typed.createAndCopy();
    // The copy is owned by the shared pointer, so it must not have a QObject parent that would
    // delete it a second time.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->url(), typed.url());
    EXPECT_EQ(copy->allHeaders(), headers);
    EXPECT_EQ(copy->queryParams(), typed.queryParams());
}

TEST_F(NetRequestDataTest, CacheIsSafeAcrossThreads)
{
    std::atomic<bool> bad { false };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Four threads build 300 addresses each while this thread keeps changing the ids. "app"
        // does not depend on the ids, so any other value means that a reader saw the shared
        // parameters in a broken state.
        readers.emplace_back([&bad] {
            for (int i = 0; i < 300; ++i) {
                NetRequestData request("http://example.test/");
                const QUrlQuery query(request.getUrl());
                // The threads just raise an atomic flag; the expectation is checked once, after
                // all of them have been joined.
                if (query.queryItemValue("app") != nettest::kApp)
                    bad = true;
            }
        });
    }
    for (int i = 0; i < 300; ++i)
        NetRequestData::setClassRoomIds(QString::number(i), "s");
    for (std::thread& t : readers)
        t.join();
    EXPECT_FALSE(bad);
}

} // namespace
