/*
 * Fills the shared error page form with the crash page's name, size, picture, text width and
 * message.
 */
#pragma once
#include "Ui_WebErrorPage.h"

// Form of the ClassroomCrashWidget page.
class Ui_ClassroomCrashWidget : public Ui_WebErrorPage
{
public:
    void setupUi(QWidget* page)
    {
        setupPage(page,
            { "ClassroomCrashWidget", QSize(987, 758), QStringLiteral(":/new/icon/image/ClassroomCrash.png"), 250,
                "抱歉，教室出错了…" });
    }
};
