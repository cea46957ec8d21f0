// Paints the client's images: lumo_imagegen <resources folder> [<folder for the animations' frames>],
// the demo school's skin pictures: lumo_imagegen --skins <folder>, its teacher photos: --teachers <folder>, or
// the pages of its lesson: --slides <folder>
#include "DemoSlidePainter.h"
#include "ImagePainter.h"
#include "MvpImagePainter.h"
#include "SkinImagePainter.h"
#include "ThemePickerImagePainter.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources folder> [<frames folder>]\n", argv[0]);
        return 2;
    }
    // lumo_imagegen --skins <folder>: the demo school's skin pictures.
    if (argc > 2 && qstrcmp(argv[1], "--skins") == 0)
        return SkinImagePainter::writeAll(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    // lumo_imagegen --teachers <folder>: the demo school's teacher photos.
    if (argc > 2 && qstrcmp(argv[1], "--teachers") == 0)
        return MvpImagePainter::writeTeachers(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    // lumo_imagegen --slides <folder>: the pages of the demo school's lesson.
    if (argc > 2 && qstrcmp(argv[1], "--slides") == 0)
        return DemoSlidePainter::writeAll(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    ImagePainter painter(QString::fromLocal8Bit(argv[1]));
    bool ok = painter.writeAll();
    if (argc > 2) {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        ok &= painter.writeWaitingFrames(QString::fromLocal8Bit(argv[2]), 24);
        ok &= ThemePickerImagePainter::writeDinoFrames(QString::fromLocal8Bit(argv[2]) + "/dino", 24);
    }
    return ok ? 0 : 1;
}
