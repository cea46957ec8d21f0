/*
 * Shows a notice that closes by itself when its countdown ends, or earlier when the button is
 * clicked. The constructor builds the button's caption from separate labels, so each tick replaces
 * only the number, and starts the timer that drives onTimeout(). A click and an expired countdown
 * each have their own signal.
 */
#include "DialogThemeMessageBox.h"

#include "Ui_DialogThemeMessageBox.h"
#include "WindowHandler.h"

#include <QTimer>

namespace {

// Shared by all dialogs of this class, and read once by each constructor.
int g_tickIntervalMs = 1000;

} // namespace

void DialogThemeMessageBox::setTickIntervalMs(int ms)
{
    g_tickIntervalMs = ms;
}

int DialogThemeMessageBox::tickIntervalMs()
{
    return g_tickIntervalMs;
}

DialogThemeMessageBox::DialogThemeMessageBox(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogThemeMessageBox)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachNone);
    m_handler->setWindowFramelessFlags(0, false);

    // The button's caption: "好的", a small gap, "(", the seconds left and "s)".
    const QString style = QStringLiteral("font-size:18px;font-weight:400;color:rgba(255,255,255,1);");
    m_lblOk = new QLabel(QStringLiteral("好的"), ui->btn);
    m_lblOpen = new QLabel(QStringLiteral("("), ui->btn);
    m_lblCount = new QLabel(QString::number(m_remaining), ui->btn);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblClose = new QLabel(QStringLiteral("s)"), ui->btn);
    auto* column = new QVBoxLayout(ui->btn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the labels share the spare width, which keeps the caption
    // centred in the button.
    row->addStretch();
    row->addWidget(m_lblOk);
    row->addSpacing(5);
    for (QLabel* label : { m_lblOpen, m_lblCount, m_lblClose })
        row->addWidget(label);
    row->addStretch();
    for (QLabel* label : { m_lblOk, m_lblOpen, m_lblCount, m_lblClose }) {
        label->setStyleSheet(style);
        // The labels cover the button, so they must let mouse events through or clicks on the
        // caption would not reach it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    column->addLayout(row);
    column->addSpacing(2);

    connect(ui->btn, &QPushButton::clicked, this, [this] {
        emit signal_clickedBtn();
        close();
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(g_tickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &DialogThemeMessageBox::onTimeout);
    m_timer->start();
}

DialogThemeMessageBox::~DialogThemeMessageBox()
{
    delete ui;
}

void DialogThemeMessageBox::setText(QString text)
{
    ui->tips->setText(text);
    ui->tips->adjustSize();
}

// Counts one step. Starting at 5, the ticks show 4, 3, 2, 1 and 0; the fifth one closes the
// dialog, about five seconds after construction at the default interval.
void DialogThemeMessageBox::onTimeout()
{
    --m_remaining;
    m_lblCount->setText(QString::number(m_remaining));
    if (m_remaining > 0)
        return;
    // Stopped before close() and the signal, so no further tick can arrive while the slots run.
    m_timer->stop();
    m_remaining = CountdownSeconds;
    close();
    emit signal_countdownFinish();
}

void DialogThemeMessageBox::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogThemeMessageBox::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogThemeMessageBox::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
