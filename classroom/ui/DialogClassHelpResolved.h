#pragma once
#include "DialogHelpBase.h"

class Ui_DialogClassHelpResolved;

// The notice that a help request was resolved (TYPE 0) or cancelled (TYPE 1); it counts five seconds down and
// then accepts itself, whether it is open or not (openAtEnd tells which).
class DialogClassHelpResolved : public DialogHelpBase
{
    Q_OBJECT
public:
    enum TYPE { Resolved = 0, Cancelled = 1 };

    static constexpr int CountFrom = 5;
    static constexpr int TickMs = 1000;

    DialogClassHelpResolved(QWidget* parent, QPushButton* anchor, TYPE type);
    ~DialogClassHelpResolved() override;

    // Stops a running count-down and shows the full count again.
    void resetCountRef();
    // Starts the count-down unless it runs or there is nothing left to count.
    void startCountTimer();
    void countChanged();

    int count() const { return m_count; }
    bool isCounting() const { return m_timerId != 0; }
    // Whether the notice was open when its last count-down ended.
    bool openAtEnd() const { return m_openAtEnd; }
    TYPE type() const { return m_type; }
    Ui_DialogClassHelpResolved* form() const { return ui; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Ui_DialogClassHelpResolved* ui;
    int m_timerId = 0;
    int m_count = 0;
    bool m_openAtEnd = false;
    TYPE m_type;
};
