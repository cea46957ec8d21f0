#pragma once
#include <CDialogBase.h>

// A notice of the update flow at the main window's top right; it closes itself 5000 ms after show().
class UpdateNoticeDialog : public CDialogBase
{
    Q_OBJECT
public:
    void show();
    void autoReposPosition() override;

    // The self-close delay (5000 ms).
    static void setCloseDelayForTests(int ms);

protected:
    // background: the notice's picture; the form is set up by the derived class, then finishSetup() runs.
    UpdateNoticeDialog(QWidget* parent, const char* background);
    void finishSetup(QWidget* icon, const char* iconName);

    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const char* m_background;
};
