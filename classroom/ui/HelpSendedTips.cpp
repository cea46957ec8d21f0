/*
 * Builds its content from a form object that the destructor deletes.
 */
#include "HelpSendedTips.h"

#include "Ui_HelpSendedTips.h"

HelpSendedTips::HelpSendedTips(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_HelpSendedTips)
{
    ui->setupUi(this);
}

HelpSendedTips::~HelpSendedTips()
{
    delete ui;
}
