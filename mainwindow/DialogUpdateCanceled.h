#pragma once
#include <CDialogBase.h>

class Ui_DialogUpdateCanceled;

// The update-canceled notice at the main window's top right; it closes itself 5000 ms after show().
class DialogUpdateCanceled : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogUpdateCanceled(QWidget* parent = nullptr);
    ~DialogUpdateCanceled() override;

    void show();
    void autoReposPosition() override;

    // The self-close delay (5000 ms).
    static void setCloseDelayForTests(int ms);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Ui_DialogUpdateCanceled* ui;
};
