/*
 * Fills the base notice with its own form and images; setupUi must run before finishSetup uses
 * ui->widget.
 */
#include "DialogUpdated.h"

#include "Ui_DialogUpdated.h"

#include <ResourceNames.h>

DialogUpdated::DialogUpdated(QWidget* parent)
    : UpdateNoticeDialog(parent, ResourceNames::Img::bk_update_ed)
    , ui(new Ui_DialogUpdated)
{
    ui->setupUi(this);
    finishSetup(ui->widget, ResourceNames::Img::tip_3);
}

DialogUpdated::~DialogUpdated()
{
    delete ui;
}
