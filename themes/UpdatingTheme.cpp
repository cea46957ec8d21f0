/*
 * Runs the skin progress page: the constructor builds the form and starts its animation, progress
 * values go to the form and the log, and cancelling raises a flag on the shared ThemeManager
 * before the page closes.
 */
#include "UpdatingTheme.h"

#include "ThemeManager.h"
#include "ThemeResources.h"
#include "Ui_UpdatingTheme.h"
#include "reportLog.h"

#include <QPainter>
#include <QPixmap>

// The comma expression runs ThemeResources::init() before the form exists, and so ahead of
// setupUi(), whose style names the background image.
UpdatingTheme::UpdatingTheme(QWidget* parent)
    : QWidget(parent)
    , ui((ThemeResources::init(), new Ui_UpdatingTheme))
{
    ui->setupUi(this);
    m_movie = ui->startAnimation(this);
    connect(ui->btnCancle, &QPushButton::clicked, this, &UpdatingTheme::slot_btnCancle);
}

UpdatingTheme::~UpdatingTheme()
{
    delete ui;
}

void UpdatingTheme::setProgressValue(int value)
{
    ui->setValue(value);
    reportLog::qos(
        QStringLiteral("app_theme_UpdatingTheme_setProgressValue"), QStringLiteral("ProgressValue: %1").arg(value));
}

void UpdatingTheme::slot_btnCancle()
{
    ThemeManager::getInstance()->m_cancelUpdate = true;
    close();
}

void UpdatingTheme::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    // Loaded at the first paint, when the application object that QPixmap needs exists, and then
    // shared by all instances.
    static const QPixmap background(QString::fromLatin1(ResourceNames::ThemeBackground));
    p.drawPixmap(rect(), background);
    ui->paintBarFrame(p);
}
