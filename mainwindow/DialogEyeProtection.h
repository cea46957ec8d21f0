/*
 * Declares a dialog with two ways to agree and one to dismiss. The choice leaves it only as a
 * signal, so the receiver has to apply it.
 */
#pragma once
#include "CDialogBase.h"

class QPushButton;
class CustomPopWindowBtn;

// The offer to switch eye protection on: for now (left) or by default (right).
class DialogEyeProtection : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogEyeProtection(QWidget* parent = nullptr);
    ~DialogEyeProtection() override;

    QPushButton* closeButton() const { return mClose; }
    CustomPopWindowBtn* leftButton() const { return mLeft; }
    CustomPopWindowBtn* rightButton() const { return mRight; }

signals:
    // Each click emits one of these two, before the dialog closes; neither comes from the close
    // button.
    void signal_clickedBtnLeft();
    void signal_clickedBtnRight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* mClose = nullptr;
    CustomPopWindowBtn* mLeft = nullptr;
    CustomPopWindowBtn* mRight = nullptr;
};
