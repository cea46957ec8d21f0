/*
 * Builds the load error page from its form, passes the reload click on as a signal and paints the
 * backdrop.
 */
#include "NetworkErrorWidget.h"

#include "BrowserPageResources.h"
#include "Ui_NetworkErrorWidget.h"

#include <QPainter>
#include <QPixmap>

NetworkErrorWidget::NetworkErrorWidget(QWidget* parent)
    : QWidget(parent)
    , mUi(new Ui_NetworkErrorWidget)
{
    BrowserPageResources::init();
    mUi->setupUi(this);
    connect(mUi->btnReload, SIGNAL(clicked()), this, SIGNAL(signal_reloadUrl()));
}

NetworkErrorWidget::~NetworkErrorWidget()
{
    delete mUi;
}

void NetworkErrorWidget::paintEvent(QPaintEvent*)
{
    // Static, so the picture is decoded once, at the first paint, when the GUI application already
    // exists.
    static const QPixmap background(QStringLiteral(":/new/icon/image/classroom-background.png"));
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), background, background.rect());
}
