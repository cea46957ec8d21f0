#pragma once
#include "EyeProtectionTip.h"

// The note after eye protection was switched off.
class DialogEyeProtectionClose : public EyeProtectionTip
{
    Q_OBJECT
public:
    explicit DialogEyeProtectionClose(QWidget* parent = nullptr);

signals:
    void signal_close();

protected:
    void emitClosed() override { emit signal_close(); }
};
