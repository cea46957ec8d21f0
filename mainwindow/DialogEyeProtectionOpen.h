#pragma once
#include "EyeProtectionTip.h"

// The note after eye protection was switched on.
class DialogEyeProtectionOpen : public EyeProtectionTip
{
    Q_OBJECT
public:
    explicit DialogEyeProtectionOpen(QWidget* parent = nullptr);

signals:
    void siganl_close();

protected:
    void emitClosed() override { emit siganl_close(); }
};
