#pragma once
#include <QString>

// Start-up and shut-down of the main program.
QString GetAppdataPath();
void clearCachesOnStart();
int runApp(int argc, char** argv);
void appInit(int argc, char** argv);
void appUnInit();
[[noreturn]] void ForceExitProcessBySelf();
