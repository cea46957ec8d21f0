#include "DialogUpdateCanceled.h"

#include "Ui_DialogUpdateCanceled.h"

#include <ResourceNames.h>
#include <Util.h>

#include <QPainter>
#include <QStyleOption>

namespace {

int g_closeDelayMs = 5000;

} // namespace

DialogUpdateCanceled::DialogUpdateCanceled(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogUpdateCanceled)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_InputMethodTransparent);
    ui->widget->setAttribute(Qt::WA_StyledBackground);
    setWidgetBackgroundImage(ui->widget, ResourceNames::Img::tip_2);
    autoReposPosition();
}

DialogUpdateCanceled::~DialogUpdateCanceled()
{
    delete ui;
}

void DialogUpdateCanceled::setCloseDelayForTests(int ms)
{
    g_closeDelayMs = ms;
}

void DialogUpdateCanceled::show()
{
    startTimer(g_closeDelayMs, Qt::CoarseTimer);
    CDialogBase::show();
}

void DialogUpdateCanceled::autoReposPosition()
{
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow)
        return;
    const QRect main = mainWindow->geometry();
    move(main.right() + 1 - 20 - minimumWidth(), main.top() + 50);
}

void DialogUpdateCanceled::timerEvent(QTimerEvent* event)
{
    close();
    QObject::timerEvent(event);
}

void DialogUpdateCanceled::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setBrush(Qt::transparent);
    painter.setPen(Qt::transparent);
    painter.drawPixmap(rect(), QPixmap(getQrcResFullPath(ResourceNames::Img::bk_update_cancel)));
}

void DialogUpdateCanceled::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
