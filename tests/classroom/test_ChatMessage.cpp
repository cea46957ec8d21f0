#include "ChatMessage.h"
#include "CustomStudentPhotoWidget.h"
#include "ResourceNames.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <gtest/gtest.h>

namespace {

// A message of the chat list's width, laid out and filled as the chat box does it.
struct Laid
{
    Laid(const QString& text, ChatMessage::User_Type type, int width = 300)
    {
        message.setFixedWidth(width);
        message.resize(width, 100);
        size = message.fontRect(text, type != ChatMessage::User_Me);
        message.resize(size);
        message.setText(text, size, type);
    }
    // The widget painted onto a transparent image (its own painting only, no avatars).
    QImage paint()
    {
        QImage image(message.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        message.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }
    ChatMessage message;
    QSize size;
};

// A text whose advance in the font is exactly the given width, built from two glyphs.
QString textOfAdvance(const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    const QString glyphs = "abcdefghijklmnopqrstuvwxyz.,il1";
    for (const QChar a : glyphs)
        for (const QChar b : glyphs)
            for (int n = 0; n < 60; ++n)
                for (int m = 0; m < 6; ++m) {
                    const QString text = QString(n, a) + QString(m, b);
                    if (metrics.horizontalAdvance(text) == width)
                        return text;
                }
    return QString();
}

// Whether text (opaque white, unlike the translucent bubble) was drawn in the area, outside the excluded one.
bool anyInk(const QImage& image, const QRect& area, const QRect& except = QRect())
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 100 && !except.contains(x, y))
                return true;
    return false;
}

} // namespace

TEST(ChatMessage, ShortAndEmptyTextsGiveOneLineBubbles)
{
    for (const QString& text : { QStringLiteral("hi"), QString() }) {
        Laid own(text, ChatMessage::User_Me);
        EXPECT_EQ(own.size, QSize(300, 66));
        EXPECT_EQ(own.message.rightBubble(), QRect(300 - 170 - 70, 12, 182, 42));
        EXPECT_EQ(own.message.rightAvatar()->geometry(), QRect(250, 12, 40, 40));
        Laid teacher(text, ChatMessage::User_Teacher);
        EXPECT_EQ(teacher.size, QSize(300, 81));
        EXPECT_EQ(teacher.message.leftBubble(), QRect(58, 27, 182, 42));
        EXPECT_EQ(teacher.message.leftAvatar()->geometry(), QRect(10, 12, 40, 40));
        // The bubble is painted even without text.
        const QImage painted = own.paint();
        EXPECT_NEAR(qAlpha(painted.pixel(own.message.rightBubble().center())), 50, 2);
        EXPECT_EQ(qAlpha(painted.pixel(20, 30)), 0);
    }
}

TEST(ChatMessage, WrappingBranchForTextsOfTheFullWidthAndLongWords)
{
    ChatMessage message;
    const QFont& font = message.bubbleFont();
    const QFontMetrics metrics(font);
    const QString exact = textOfAdvance(font, ChatMessage::TextWidth);
    ASSERT_FALSE(exact.isEmpty()) << "no text of advance 170 in this font";
    const QSize block = message.getRealString(exact);
    EXPECT_EQ(block.width(), 170);
    EXPECT_NE(block.height(), 30); // the laid-out height, not the short text's fixed 30

    const QString word(60, 'w'); // one word far wider than a line
    const QSize wrapped = message.getRealString(word);
    EXPECT_EQ(wrapped.width(), 170);
    EXPECT_GE(wrapped.height(), 2 * metrics.height() - 2);
    Laid row(word, ChatMessage::User_Fireman);
    EXPECT_EQ(row.size.height(), 27 + wrapped.height() + 12 - 1 + 13);
}

TEST(ChatMessage, RoleLabelsAndAvatarsFollowTheType)
{
    Laid own("mine", ChatMessage::User_Me);
    const QImage ownPainted = own.paint();
    const QRect ownText = own.message.rightBubble().adjusted(6, 6, -6, -6);
    EXPECT_TRUE(anyInk(ownPainted, ownText));
    EXPECT_FALSE(anyInk(ownPainted, ownPainted.rect(), ownText)); // no role label anywhere
    EXPECT_TRUE(own.message.leftAvatar()->photoName().isEmpty());
    EXPECT_EQ(own.message.rightAvatar()->photoName(), ResourceNames::ChatBoy);

    // The support line's label is "Fireman" exactly as drawn in the label font.
    Laid support("help is here", ChatMessage::User_Fireman);
    const QRect area = support.message.firemanLabelArea();
    QImage expected(support.message.size(), QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::white);
        p.setFont(ChatMessage::labelFont());
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Fireman"));
    }
    const QImage painted = support.paint();
    ASSERT_TRUE(anyInk(painted, area));
    EXPECT_EQ(painted.copy(area), expected.copy(area));
    EXPECT_EQ(support.message.leftAvatar()->photoName(), ResourceNames::ChatFireman);

    Laid teacher("hello", ChatMessage::User_Teacher);
    EXPECT_NE(teacher.paint().copy(area), painted.copy(area));
    EXPECT_EQ(teacher.message.leftAvatar()->photoName(), ResourceNames::ChatTeacher);
}
