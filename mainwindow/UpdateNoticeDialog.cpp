/*
 * Shows a frameless, translucent notice beside the main window's top right corner and closes it by
 * timer. A derived constructor sets up its form and then calls finishSetup(), which positions the
 * dialog from its minimum width, so the form's size must be set by then. show() starts the timer,
 * and paintEvent() draws the background picture.
 */
#include "UpdateNoticeDialog.h"

#include <Util.h>

#include <QPainter>
#include <QStyleOption>

namespace {

int g_closeDelayMs = 5000;

} // namespace

UpdateNoticeDialog::UpdateNoticeDialog(QWidget* parent, const char* background)
    : CDialogBase(parent)
    , m_background(background)
{ }

void UpdateNoticeDialog::finishSetup(QWidget* icon, const char* iconName)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the notice from taking the keyboard focus when it appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_InputMethodTransparent);
    icon->setAttribute(Qt::WA_StyledBackground);
    setWidgetBackgroundImage(icon, iconName);
    autoReposPosition();
}

void UpdateNoticeDialog::setCloseDelayForTests(int ms)
{
    g_closeDelayMs = ms;
}

void UpdateNoticeDialog::show()
{
    startTimer(g_closeDelayMs, Qt::CoarseTimer);
    CDialogBase::show();
}

void UpdateNoticeDialog::autoReposPosition()
{
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow)
        return;
    const QRect main = mainWindow->geometry();
    // QRect::right() is left + width - 1, hence the + 1. A main window at x 100, 1004 wide, and a
    // 283 px notice give 1103 + 1 - 20 - 283 = 801.
    move(main.right() + 1 - 20 - minimumWidth(), main.top() + 50);
}

void UpdateNoticeDialog::timerEvent(QTimerEvent* event)
{
    close();
    QObject::timerEvent(event);
}

void UpdateNoticeDialog::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setBrush(Qt::transparent);
    painter.setPen(Qt::transparent);
    painter.drawPixmap(rect(), QPixmap(getQrcResFullPath(m_background)));
}

void UpdateNoticeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
