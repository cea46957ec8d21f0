/*
 * Paints a dark veil with the progress bar's frame on it, and leaves the widgets, the animation
 * and the bar's value to Ui_Skinning.
 */
#include "Skinning.h"

#include "ThemeResources.h"
#include "Ui_Skinning.h"
#include "reportLog.h"

#include <QPainter>

// The comma operator runs ThemeResources::init before Ui_Skinning is created, and so before
// setupUi.
Skinning::Skinning(QWidget* parent)
    : QWidget(parent)
    , ui((ThemeResources::init(), new Ui_Skinning))
{
    ui->setupUi(this);
    m_movie = ui->startAnimation(this);
}

Skinning::~Skinning()
{
    delete ui;
}

void Skinning::setProgressValue(int value)
{
    ui->setValue(value);
    reportLog::qos(
        QStringLiteral("app_theme_skinning_setProgressValue"), QStringLiteral("ProgressValue: %1").arg(value));
}

void Skinning::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    QColor veil(Qt::black);
    veil.setAlphaF(0.7);
    p.fillRect(rect(), veil);
    ui->paintBarFrame(p);
}
