#pragma once
#include "UpdateNoticeDialog.h"

class Ui_DialogUpdated;

// The latest-version notice at the main window's top right; it closes itself 5000 ms after show().
class DialogUpdated : public UpdateNoticeDialog
{
    Q_OBJECT
public:
    explicit DialogUpdated(QWidget* parent = nullptr);
    ~DialogUpdated() override;

private:
    Ui_DialogUpdated* ui;
};
