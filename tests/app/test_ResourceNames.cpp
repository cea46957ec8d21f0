/*
 * Checks the image list against the built-in resources and against the app's sources. One test
 * loads each listed name in both densities; the other scans selected source files for literal
 * resource paths and looks them up in the list. Both call AppResources::init() before they use the
 * names.
 */
#include "AppResources.h"
#include "ResourceNames.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(ResourceNames, EveryImageResolvesInBothDensities)
{
    AppResources::init();
    for (const QString& name : ResourceNames::imageNames()) {
        const QImage ordinary(":/imgs/" + name);
        const QImage dense(":/imgs-2/" + name);
        ASSERT_FALSE(ordinary.isNull()) << name.toStdString();
        ASSERT_FALSE(dense.isNull()) << name.toStdString();
        EXPECT_EQ(dense.size(), ordinary.size() * 2) << name.toStdString();
    }
    // The expected size is that of the ordinary picture; the dense one would be 1028 x 500.
    EXPECT_EQ(QImage(getQrcResFullPath(ResourceNames::Img::pop_shadow)).size(), QSize(514, 250));
    for (const QString& path : ResourceNames::appResourcePaths())
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
}

TEST(ResourceNames, SourcesNameNoResourceOutsideTheList)
{
    // Widgets name their images through ResourceNames only; a literal resource path elsewhere must be listed.
    AppResources::init();
    const QString app = QStringLiteral(LUMO_SOURCE_DIR "/app");
    const QStringList files = QDir(app).entryList({ "Util.cpp", "WindowHandler.cpp", "CGroupPushButton.cpp",
        "CDialogBase.cpp", "Dialog*.cpp", "Ui_Dialog*.h", "AlphaLayoutMaskWidget.cpp" });
    // Without this floor, a wrong source folder would give an empty list and the loop would pass
    // without checking anything.
    ASSERT_GE(files.size(), 10);
    const QStringList known = ResourceNames::appResourcePaths();
    // Leaving out % skips templates such as ":/imgs/%1", whose final name is not known from the
    // text.
    const QRegularExpression literal("\":/([^\"%]+)\"");
    for (const QString& file : files) {
        QFile f(app + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        auto it = literal.globalMatch(text);
        while (it.hasNext()) {
            const QString path = ":/" + it.next().captured(1);
            EXPECT_TRUE(known.contains(path)) << file.toStdString() << ": " << path.toStdString();
        }
    }
}
