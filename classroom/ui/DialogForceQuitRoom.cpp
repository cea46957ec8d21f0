/*
 * Tells the user that they have been taken out of the room and closes itself after a countdown on
 * its button. setText divides the message over two labels and picks their layout, while show
 * starts the timer and writes the first count. After that timerEvent lowers the count, refreshes
 * the button and finally closes the dialog; the button closes it sooner.
 */
#include "DialogForceQuitRoom.h"

#include "ClassroomUiResources.h"
#include "Ui_DialogForceQuitRoom.h"
#include "WindowHandler.h"

#include <QTimerEvent>

namespace {

// Shared by all these dialogs. A running timer keeps the interval it was started with, so a change
// takes effect at the next start.
int g_tickIntervalMs = 1000;

} // namespace

void DialogForceQuitRoom::setTickIntervalMs(int ms)
{
    g_tickIntervalMs = ms;
}

DialogForceQuitRoom::DialogForceQuitRoom(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogForceQuitRoom)
{
    ClassroomUiResources::init();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachNone);
    m_handler->setWindowFramelessFlags(0, false);
    // The text comes from the service: never interpreted as markup.
    ui->label_first->setTextFormat(Qt::PlainText);
    ui->label_second->setTextFormat(Qt::PlainText);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
}

DialogForceQuitRoom::~DialogForceQuitRoom()
{
    delete ui;
}

void DialogForceQuitRoom::setText(QString text)
{
    QString second;
    const int cr = text.indexOf(QChar(13));
    // Character 13 is the carriage return, and it goes along with the second part. At index 0 or
    // missing (-1), the length decides: 30 characters become 21 and 9, while 21 stay on one line.
    if (cr > 0) {
        second = text.mid(cr);
        text.truncate(cr);
    } else if (text.size() > FirstLineLength) {
        second = text.mid(FirstLineLength);
        text.truncate(FirstLineLength);
    }
    ui->label_first->setText(text);
    ui->label_second->setText(second);
    if (!second.isEmpty()) {
        for (QLabel* line : { ui->label_first, ui->label_second }) {
            ui->verticalLayout->setAlignment(line, Qt::AlignLeft);
            line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            line->setStyleSheet(QStringLiteral("font: 18px; color:#596876;margin-left:57px;margin-right:57px"));
        }
        return;
    }
    // Sets alignment and styles anew, so a short text also undoes the left-aligned look of an
    // earlier long one.
    for (QLabel* line : { ui->label_first, ui->label_second }) {
        ui->verticalLayout->setAlignment(line, Qt::AlignHCenter);
        line->setAlignment(Qt::AlignCenter);
    }
    ui->label_first->setStyleSheet(QStringLiteral("font: 18px; color:#596876;margin-top:15px"));
    ui->label_second->setStyleSheet(QStringLiteral("font: 18px; color:#596876;"));
}

void DialogForceQuitRoom::show()
{
    CDialogBase::show();
    // Calling show() again during the countdown keeps the one timer and the count reached so far.
    if (m_timerId == 0)
        m_timerId = startTimer(g_tickIntervalMs, Qt::CoarseTimer);
    showCountdown();
}

void DialogForceQuitRoom::showCountdown()
{
    ui->btnClose->setText(QStringLiteral("关闭 (%1s)").arg(m_countdown));
}

void DialogForceQuitRoom::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        CDialogBase::timerEvent(event);
        return;
    }
    // The test uses the value before the decrement: the tenth tick finds 1 and shows 0, the
    // eleventh finds 0 and closes. The user therefore gets to see the 0 for one interval.
    const int before = m_countdown--;
    if (before < 1) {
        killTimer(m_timerId);
        m_timerId = 0;
        close();
        return;
    }
    showCountdown();
}

void DialogForceQuitRoom::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogForceQuitRoom::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogForceQuitRoom::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
