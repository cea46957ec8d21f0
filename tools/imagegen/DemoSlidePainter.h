#pragma once
#include <QString>

// Paints the demo school's lesson "demo-lesson": four 4:3 slide pages (a title page, a cow, a sheep, a
// closing page), written as slide-0.jpg .. slide-3.jpg into a folder (tools/demo-school/pictures/slides).
// No page uses a strong red, so the teacher's red lines stand out on every page.
class DemoSlidePainter
{
public:
    static constexpr int kPages = 4;

    static bool writeAll(const QString& folder);
};
