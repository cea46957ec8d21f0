#include "DialogUpdated.h"

#include "Ui_DialogUpdated.h"

#include <ResourceNames.h>
#include <Util.h>

#include <QPainter>
#include <QStyleOption>

namespace {

int g_closeDelayMs = 5000;

} // namespace

DialogUpdated::DialogUpdated(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogUpdated)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_InputMethodTransparent);
    ui->widget->setAttribute(Qt::WA_StyledBackground);
    setWidgetBackgroundImage(ui->widget, ResourceNames::Img::tip_3);
    autoReposPosition();
}

DialogUpdated::~DialogUpdated()
{
    delete ui;
}

void DialogUpdated::setCloseDelayForTests(int ms)
{
    g_closeDelayMs = ms;
}

void DialogUpdated::show()
{
    startTimer(g_closeDelayMs, Qt::CoarseTimer);
    CDialogBase::show();
}

void DialogUpdated::autoReposPosition()
{
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow)
        return;
    const QRect main = mainWindow->geometry();
    move(main.right() + 1 - 20 - minimumWidth(), main.top() + 50);
}

void DialogUpdated::timerEvent(QTimerEvent* event)
{
    close();
    QObject::timerEvent(event);
}

void DialogUpdated::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setBrush(Qt::transparent);
    painter.setPen(Qt::transparent);
    painter.drawPixmap(rect(), QPixmap(getQrcResFullPath(ResourceNames::Img::bk_update_ed)));
}

void DialogUpdated::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
