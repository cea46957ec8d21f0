/*
 * Builds its form and gives the base class the background, content widget and tip image;
 * finishSetup needs setupUi to have run.
 */
#include "DialogUpdateCanceled.h"

#include "Ui_DialogUpdateCanceled.h"

#include <ResourceNames.h>

DialogUpdateCanceled::DialogUpdateCanceled(QWidget* parent)
    : UpdateNoticeDialog(parent, ResourceNames::Img::bk_update_cancel)
    , ui(new Ui_DialogUpdateCanceled)
{
    ui->setupUi(this);
    finishSetup(ui->widget, ResourceNames::Img::tip_2);
}

DialogUpdateCanceled::~DialogUpdateCanceled()
{
    delete ui;
}
