#pragma once
#include "ResourceNames.h"
#include "ThemeProgressForm.h"

// Form of the class-entry skin progress page: over the classroom background, with a cancel button.
class Ui_UpdatingTheme : public ThemeProgressForm
{
public:
    void setupUi(QWidget* UpdatingTheme)
    {
        build(UpdatingTheme,
            { "UpdatingTheme", QSize(900, 570),
                QStringLiteral("#UpdatingTheme{border-image: url(%1);}").arg(ResourceNames::ThemeBackground), 40, 24,
                false, QStringLiteral("正在更新皮肤..."), true });
    }
};
