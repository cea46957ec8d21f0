/*
 * Hands EyeProtectionTip two text lines, a fixed size, margins and a picture; the base does the
 * rest.
 */
#include "DialogEyeProtectionOpen.h"

DialogEyeProtectionOpen::DialogEyeProtectionOpen(QWidget* parent)
    : EyeProtectionTip({ QStringLiteral("护眼防蓝光已经"), QStringLiteral("开启啦～") }, QSize(152, 76),
        QMargins(20, 24, 20, 8), QStringLiteral(":/new/icon/image/EyeProtection/dialog_eye_open.png"), parent)
{ }
