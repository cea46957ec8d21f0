#pragma once
#include "ThemeProgressForm.h"

// Form of the progress page of a picked skin: no background picture, no cancel button.
class Ui_Skinning : public ThemeProgressForm
{
public:
    void setupUi(QWidget* Skinning)
    {
        build(Skinning, { "Skinning", QSize(819, 542), QString(), 107, 107, true, QStringLiteral("换装中..."), false });
    }
};
