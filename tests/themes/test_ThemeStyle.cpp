// Skin items turned into the classroom's style fragments.
#include "ThemeTestEnv.h"

using namespace themetest;

namespace {

// Names the fragment of a WidgetStyleInfo that a table row expects the skin to replace.
enum Field { Color, Border, Image };

// Records each map that setThemeStyle hands over, so a test can check both how often that happened
// and what was in it. The fixture owns the items, and the manager gets plain pointers to them.
class ThemeStyle : public ThemeTest
{
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        // With m_widget as context the connection ends when that widget is destroyed. The map is
        // taken by value and kept, so styles still holds the first result after a second call.
        QObject::connect(m_tm, &ThemeManager::signal_setThemeStyle, m_widget,
            [this](QMap<QString, WidgetStyleInfo> map) { styles.push_back(map); });
    }
    void TearDown() override
    {
        // This frees the items but leaves their dead pointers in the map, so nothing may read
        // items afterwards without a clear().
        qDeleteAll(items);
        ThemeTest::TearDown();
    }

    void image(const QString& key, const QString& path)
    {
        // Setting a key twice frees its earlier item. For a new key value() gives nullptr, and
        // deleting that does nothing.
        delete items.value(key, nullptr);
        items[key] = new ThemeItem { 0, "http://h/" + key + ".png", path, QString(), key };
    }
    void color(const QString& key, const QString& value)
    {
        // A key holds one item, so a colour replaces a picture of the same key and the other way
        // round. The leading 0 or 1 in the item tells the two kinds apart.
        delete items.value(key, nullptr);
        items[key] = new ThemeItem { 1, QString(), QString(), value, key };
    }

    static QString field(const WidgetStyleInfo& info, Field f)
    {
        return f == Color ? info.color : f == Border ? info.borderColor : info.image;
    }

    QMap<QString, ThemeItem*> items;
    std::vector<QMap<QString, WidgetStyleInfo>> styles;
};

const char* const kImageKeys[] = { "BgImage", "backBtnNormal", "backBtnHover", "helpBtnNormal", "flushBtnNormal",
    "themeBtnNormal", "cbEmptyImages", "dVEmptyImage", "sVEmptyImageF", "sVEmptyImageM", "tVEmptyImageF" };
const char* const kColorKeys[] = { "lessonNameTextColor", "toolRightBgColor", "toolRightBorderColor", "EmptyBgColor",
    "chatBgColor", "chatOutBorderColor", "settingColor", "sVTextColor" };

} // namespace

TEST_F(ThemeStyle, EveryHandledKeyGetsItsFragmentAndTheOthersPassUnchanged)
{
    const QString P = "/c/ThemeItems/9/p";
    for (const char* key : kImageKeys)
        image(key, P);
    for (const char* key : kColorKeys)
        color(key, "0x11223344");
    // These three keys are missing from the table of expected fragments below. The last one is
    // checked for being absent from the result.
    image("cbMsgSendBtn", P);
    color("hVTipsTextColorAfterSubmitF", "0x11223344");
    color("notRegistered", "0x11223344");

    m_tm->setThemeStyle(items);
    // Fatal on purpose: front() on an empty vector would be undefined behaviour.
    ASSERT_EQ(styles.size(), 1u);
    const QMap<QString, WidgetStyleInfo>& style = styles.front();

    // Every colour is given as 0x11223344 and expected as #44112233, its last two digits moved to
    // the front. What surrounds it depends on the key: a whole rule, a single property or the bare
    // value.
    const struct
    {
        const char* key;
        Field field;
        QString text;
    } cases[] = {
        { "BgImage", Image, "ClassRoom {border-image: url(" + P + ")}" },
        { "backBtnNormal", Image, "QPushButton{border-image: url(" + P + ");}" },
        { "backBtnHover", Image,
            "QPushButton:hover{border-image: url(" + P + ");}QPushButton:pressed {border-image: url(" + P + ");}" },
        { "helpBtnNormal", Image, "qproperty-icon: url(" + P + ");" },
        { "flushBtnNormal", Image, "qproperty-icon: url(" + P + ");" },
        { "themeBtnNormal", Image, "qproperty-icon: url(" + P + ");" },
        { "cbEmptyImages", Image, "border-image:url(" + P + ");" },
        { "dVEmptyImage", Image, P },
        { "sVEmptyImageF", Image, P },
        { "sVEmptyImageM", Image, P },
        { "tVEmptyImageF", Image, P },
        { "lessonNameTextColor", Color, "color:#44112233;" },
        { "toolRightBgColor", Color, "background-color:#44112233;" },
        { "toolRightBorderColor", Border, "border-color:#44112233;" },
        { "EmptyBgColor", Color, "#44112233" },
        { "chatBgColor", Color, "background-color:#44112233;" },
        { "chatOutBorderColor", Border, "#44112233" },
        { "settingColor", Color, "background-color:#44112233;" },
        { "sVTextColor", Color, "#44112233" },
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // value() gives an empty info for a missing key, so a lost entry shows up as failed
        // comparisons with the key's name.
        const WidgetStyleInfo info = style.value(key);
        EXPECT_EQ(field(info, c.field), c.text) << c.key;
        // The other fragments stay the classroom's.
        EXPECT_EQ(info.baseStyle, key + ":fixed") << c.key;
        // A skin item may replace one fragment only. For chatBgColor the colour changes, while the
        // border must still read "chatBgColor:border" and the image "chatBgColor:image".
        for (Field other : { Color, Border, Image }) {
            if (other == c.field)
                continue;
            const QString own = key + (other == Color ? ":color" : other == Border ? ":border" : ":image");
            EXPECT_EQ(field(info, other), own) << c.key;
        }
    }
    // The size follows the registered keys and not the skin: items holds 22 keys (11 pictures, 8
    // colours and 3 extra), yet 29 entries come back.
    EXPECT_EQ(style.size(), 29);
    EXPECT_FALSE(style.contains("notRegistered"));
    // Entries without a widget must keep all three fragments, even if the skin has an item for
    // their key.
    for (auto it = style.cbegin(); it != style.cend(); ++it) {
        if (it.value().widget)
            continue;
        EXPECT_EQ(it.value().color, it.key() + ":color");
        EXPECT_EQ(it.value().image, it.key() + ":image");
        EXPECT_EQ(it.value().borderColor, it.key() + ":border");
    }
}

TEST_F(ThemeStyle, APathWithUnusualCharactersIsQuotedInsideUrl)
{
    // The space in the path calls for quotes inside url(...). For dVEmptyImage the fragment is the
    // bare path, where quotes would become part of the file name.
    image("BgImage", "/home/anna b/ThemeItems/9/bg");
    image("dVEmptyImage", "/home/anna b/ThemeItems/9/d");
    m_tm->setThemeStyle(items);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles.front()["BgImage"].image, "ClassRoom {border-image: url(\"/home/anna b/ThemeItems/9/bg\")}");
    EXPECT_EQ(styles.front()["dVEmptyImage"].image, "/home/anna b/ThemeItems/9/d");
}

TEST_F(ThemeStyle, AKeyWithoutAUsableItemGetsTheClassroomsOwnFragmentBack)
{
    for (const char* key : kImageKeys)
        image(key, "/c/p");
    for (const char* key : kColorKeys)
        color(key, "0x11223344");
    // A complete skin goes first, so that the second call has something to undo. If old fragments
    // were kept, BgImage would still show /c/p instead of "BgImage:image".
    m_tm->setThemeStyle(items);

    // Both steps are needed: without the clear(), color() and image() would find the freed
    // pointers and delete them a second time.
    qDeleteAll(items);
    items.clear();
    color("BgImage", "0x11223344"); // wrong kind
    image("settingColor", "/c/p"); // wrong kind
    color("toolRightBgColor", "red"); // no colour text
    color("chatBgColor", "0x1122"); // too short
    color("EmptyBgColor", "0x11zz3344"); // no hex digits
    image("backBtnNormal", QString()); // image without a file
    color("sVTextColor", "0xAABBCCDD"); // good
    m_tm->setThemeStyle(items); // lessonNameTextColor and the rest: missing

    ASSERT_EQ(styles.size(), 2u);
    const QMap<QString, WidgetStyleInfo>& style = styles.back();
    const struct
    {
        const char* key;
        Field field;
        const char* text;
    } cases[] = {
        { "BgImage", Image, "BgImage:image" },
        { "settingColor", Color, "settingColor:color" },
        { "toolRightBgColor", Color, "toolRightBgColor:color" },
        { "chatBgColor", Color, "chatBgColor:color" },
        { "EmptyBgColor", Color, "EmptyBgColor:color" },
        { "backBtnNormal", Image, "backBtnNormal:image" },
        { "lessonNameTextColor", Color, "lessonNameTextColor:color" },
        { "chatOutBorderColor", Border, "chatOutBorderColor:border" },
        { "tVEmptyImageF", Image, "tVEmptyImageF:image" },
        { "sVTextColor", Color, "#DDAABBCC" },
    };
    // The sVTextColor row proves that the second call did apply items: 0xAABBCCDD becomes
    // #DDAABBCC, while the other rows fall back.
    for (const auto& c : cases)
        EXPECT_EQ(field(style.value(c.key), c.field), c.text) << c.key;
}

TEST_F(ThemeStyle, AfterACancelNothingIsHandedOver)
{
    color("chatBgColor", "0x11223344");
    // A set flag makes setThemeStyle leave a trace and emit nothing. The items stay usable, as the
    // same ones are handed over once the flag is cleared.
    m_tm->m_cancelUpdate = true;
    m_tm->setThemeStyle(items);
    EXPECT_TRUE(styles.empty());
    EXPECT_TRUE(allTraces().contains("cancle update theme"));

    m_tm->m_cancelUpdate = false;
    m_tm->setThemeStyle(items);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles.front()["chatBgColor"].color, "background-color:#44112233;");
}

TEST(ThemeColors, ColourTextsPutAlphaFirst)
{
    // The pair after the sixth digit moves to the front: 112233 and 44 give #44112233. An empty
    // text gives a lone "#", so the function itself reports no failure.
    EXPECT_EQ(ThemeManager::dealThemeColor("0x11223344"), "#44112233");
    EXPECT_EQ(ThemeManager::dealThemeColor("0xABCDEF12"), "#12ABCDEF");
    EXPECT_EQ(ThemeManager::dealThemeColor(""), "#");
}
