#include "RemoteCameraMaskWidget.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(RemoteCameraMaskWidget, BackdropFitsTheName)
{
    RemoteCameraMaskWidget mask(nullptr);
    mask.resize(231, 171);
    mask.show();
    for (const QString& name : { QStringLiteral("Ms Li"), QStringLiteral("<i>A much longer teacher name</i>") }) {
        mask.setTeacherName(name);
        EXPECT_EQ(mask.teacherName(), name);
        const QLabel* label = mask.nameLabel();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->height(), 18);
        EXPECT_EQ(mask.backdrop()->geometry(), QRect(16, 13, label->width() + 22, label->height() + 8));
        QApplication::processEvents();
        EXPECT_EQ(label->geometry().topLeft(), QPoint(11, 3));
    }
}
