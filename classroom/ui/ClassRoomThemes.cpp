#include "ClassRoom.h"

void ClassRoom::initKeyWidgets()
{
    // The skin keys arrive here with the skin application.
}

void ClassRoom::slot_changeTheme(QMap<QString, WidgetStyleInfo> keyWidgets)
{
    // Skins are applied here with the skin application.
    Q_UNUSED(keyWidgets);
}

void ClassRoom::slot_defaultTheme()
{
    // The built-in skin arrives here with the skin application.
}

void ClassRoom::slot_updatingTheme(int progress)
{
    // The class-entry progress page arrives here with the skin application.
    Q_UNUSED(progress);
}

void ClassRoom::slot_skinningProgress(int progress)
{
    // The picked-skin progress page arrives here with the skin application.
    Q_UNUSED(progress);
}

void ClassRoom::slot_setForceTheme()
{
    // The progress pages close here with the skin application.
}

void ClassRoom::slot_themeLoadError(int themeId)
{
    // The skin load-error dialog arrives here with the skin application.
    Q_UNUSED(themeId);
}
