#pragma once
#include <QString>

class QWidget;

// Small utilities of the main program.
bool Util_DelDir(const QString& path);
bool Util_IsCurrentInMainThread();
bool Util_IsAppWillBeForceTerminated();

// The main window: null before it is constructed and after it is destroyed.
QWidget* Util_GetMainWindow();
void Util_SetMainWindow(QWidget* window);
