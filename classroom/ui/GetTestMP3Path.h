#pragma once
#include <QString>

// The speaker test's sound, shipped in the application folder's resources.
QString GetTestMP3Path();
