#pragma once
#include "ThemeProgressPage.h"

// The class-entry skin progress page. Least form until the skin pages arrive here.
class UpdatingTheme : public ThemeProgressPage
{
    Q_OBJECT
public:
    explicit UpdatingTheme(QWidget* parent)
        : ThemeProgressPage(parent)
    { }
};
