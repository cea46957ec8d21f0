#include "MainWindow.h"

#include "Util.h"

#include <browla/CCefManager.h>

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("LumoVenxo"));
    resize(1024, 680);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("LumoVenxo"), this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 32px; color: #FF7400;"));
    layout->addWidget(label);
    Util_SetMainWindow(this);
}

MainWindow::~MainWindow()
{
    Util_SetMainWindow(nullptr);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    CCefManager::getInstance()->quitMessageLoop();
}
