#include "ProjectDemoWidget.h"

ProjectDemoWidget::ProjectDemoWidget(QWidget* parent)
    : QWidget(parent)
{ }
