#pragma once
#include "UpdateNoticeDialog.h"

class Ui_DialogUpdateCanceled;

// The update-canceled notice at the main window's top right; it closes itself 5000 ms after show().
class DialogUpdateCanceled : public UpdateNoticeDialog
{
    Q_OBJECT
public:
    explicit DialogUpdateCanceled(QWidget* parent = nullptr);
    ~DialogUpdateCanceled() override;

private:
    Ui_DialogUpdateCanceled* ui;
};
