#pragma once
#include <CDialogBase.h>

class Ui_DialogUpdated;

// The latest-version notice at the main window's top right; it closes itself 5000 ms after show().
class DialogUpdated : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogUpdated(QWidget* parent = nullptr);
    ~DialogUpdated() override;

    void show();
    void autoReposPosition() override;

    // The self-close delay (5000 ms).
    static void setCloseDelayForTests(int ms);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Ui_DialogUpdated* ui;
};
