#pragma once
// Pictures of dialogs for a visual check, into the folder LUMO_SHOTS_DIR names.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

// Shows the dialog through its own show(), grabs it onto a grey margin and saves "<name>.png".
template <class Dialog> void shootDialog(Dialog& dialog, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    dialog.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    QImage canvas(picture.size() + QSize(60, 60), QImage::Format_ARGB32);
    canvas.fill(QColor(0xB8, 0xBD, 0xC2));
    QPainter p(&canvas);
    p.drawPixmap(30, 30, picture);
    p.end();
    ASSERT_TRUE(canvas.save(folder + "/" + name + ".png")) << name.toStdString();
    dialog.close();
}
