#pragma once
#include <QDialog>

// The eye-protection tint: a frameless window on top of everything that lets the mouse through and paints a
// faint warm yellow.
class EyeProtectionBackground : public QDialog
{
public:
    explicit EyeProtectionBackground(QWidget* parent = nullptr);
    ~EyeProtectionBackground() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
