/*
 * Hands a fixed text, size, margins and picture to EyeProtectionTip and adds nothing else.
 */
#include "DialogEyeProtectionClose.h"

DialogEyeProtectionClose::DialogEyeProtectionClose(QWidget* parent)
    : EyeProtectionTip({ QStringLiteral("护眼防蓝光关闭了") }, QSize(168, 62), QMargins(20, 26, 20, 14),
        QStringLiteral(":/new/icon/image/EyeProtection/dialog_eye_close.png"), parent)
{ }
