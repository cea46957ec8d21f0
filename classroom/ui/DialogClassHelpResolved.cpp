/*
 * Gives the outcome of a help request and counts down in its label until the dialog accepts
 * itself. resetCountRef fills the count and startCountTimer starts the ticks, in that order, since
 * a new notice has a count of 0. A tick passes through timerEvent to countChanged, which rewrites
 * the text and, at 0, stops the timer and accepts.
 */
#include "DialogClassHelpResolved.h"

#include "ClassRoomClock.h"
#include "Ui_DialogClassHelpResolved.h"

#include <QTimerEvent>

DialogClassHelpResolved::DialogClassHelpResolved(QWidget* parent, QPushButton* anchor, TYPE type)
    : DialogHelpBase(parent, anchor)
    , ui(new Ui_DialogClassHelpResolved)
    , m_type(type)
{
    ui->setupUi(this);
    ui->pushButtonResolved->setEnabled(false);
    const bool cancelled = type == Cancelled;
    ui->label->setText(cancelled ? QStringLiteral("您已取消求助问题") : QStringLiteral("已解决求助问题"));
    ui->pushButtonResolved->setText(cancelled ? QStringLiteral("已取消") : QStringLiteral("已解决"));
}

DialogClassHelpResolved::~DialogClassHelpResolved()
{
    if (m_timerId)
        killTimer(m_timerId);
    delete ui;
}

void DialogClassHelpResolved::resetCountRef()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_count = CountFrom;
    countChanged();
}

void DialogClassHelpResolved::startCountTimer()
{
    // A notice that was never armed, or has counted down already, has nothing to count: without this it would
    // count below 0 and never close.
    if (m_timerId || m_count <= 0)
        return;
    m_timerId = startTimer(ClassRoomClock::delay(TickMs));
}

void DialogClassHelpResolved::timerEvent(QTimerEvent* event)
{
    if (m_timerId && event->timerId() == m_timerId) {
        // From 5 the ticks show 4, 3, 2, 1 and 0, so the fifth one ends the run.
        --m_count;
        countChanged();
    }
    DialogHelpBase::timerEvent(event);
}

void DialogClassHelpResolved::countChanged()
{
    const QString pattern
        = m_type == Cancelled ? QStringLiteral("已取消求助问题，%1秒") : QStringLiteral("已解决求助问题，%1秒");
    ui->label_first->setText(pattern.arg(m_count));
    if (m_count == 0) {
        if (m_timerId)
            killTimer(m_timerId);
        m_timerId = 0;
        // Read before accept(), which hides the dialog and would make this false.
        m_openAtEnd = isVisible();
        accept();
    }
}
