/*
 * Declares a dialog that reports agreement through one signal and leaves the actual switching to
 * whoever is connected.
 */
#pragma once
#include "CDialogBase.h"

class QPushButton;
class CustomPopWindowBtn;

// The offer to switch eye protection off.
class DialogCloseEyeProtection : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogCloseEyeProtection(QWidget* parent = nullptr);
    ~DialogCloseEyeProtection() override;

    QPushButton* topCloseButton() const { return mTopClose; }
    CustomPopWindowBtn* bottomCloseButton() const { return mBottomClose; }

signals:
    // Emitted by the bottom button just before the dialog closes. The top button closes without
    // it.
    void signal_close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* mTopClose = nullptr;
    CustomPopWindowBtn* mBottomClose = nullptr;
};
