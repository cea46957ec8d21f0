/*
 * Builds the crash page from its form, forwards the reload click as the page's own signal and
 * paints the background.
 */
#include "ClassroomCrashWidget.h"

#include "BrowserPageResources.h"
#include "Ui_ClassroomCrashWidget.h"

#include <QPainter>
#include <QPixmap>

ClassroomCrashWidget::ClassroomCrashWidget(QWidget* parent)
    : QWidget(parent)
    , mUi(new Ui_ClassroomCrashWidget)
{
    BrowserPageResources::init();
    mUi->setupUi(this);
    connect(mUi->btnReload, SIGNAL(clicked()), this, SIGNAL(signal_reloadUrl()));
}

ClassroomCrashWidget::~ClassroomCrashWidget()
{
    delete mUi;
}

void ClassroomCrashWidget::paintEvent(QPaintEvent*)
{
    // Loaded at the first paint and shared by later ones; drawing stretches it to the page,
    // ignoring proportions.
    static const QPixmap background(QStringLiteral(":/new/icon/image/classroom-background.png"));
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), background, background.rect());
}
