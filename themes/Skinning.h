#pragma once
#include "ThemeProgressPage.h"

// The progress page of a skin the user picked. Least form until the skin pages arrive here.
class Skinning : public ThemeProgressPage
{
    Q_OBJECT
public:
    explicit Skinning(QWidget* parent)
        : ThemeProgressPage(parent)
    { }
};
