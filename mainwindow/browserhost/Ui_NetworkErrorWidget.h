/*
 * Fills the shared error page form with the network page's name, size, picture, text width and
 * message.
 */
#pragma once
#include "Ui_WebErrorPage.h"

// Form of the NetworkErrorWidget page.
class Ui_NetworkErrorWidget : public Ui_WebErrorPage
{
public:
    void setupUi(QWidget* page)
    {
        setupPage(page,
            { "NetworkErrorWidget", QSize(902, 644), QStringLiteral(":/new/icon/image/InternetProblem.png"), 346,
                "啊哦…无网络链接，检查一下网络吧~" });
    }
};
