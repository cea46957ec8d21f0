// The caption's settings panel.
#include "MainWindow.h"

#include "SettingPanelDialog.h"
#include "reportLog.h"

void MainWindow::openSettingPanel()
{
    reportLog::qos(QStringLiteral("app_btn_setting_click"), QString());
    // One panel at a time: closing deletes it through WA_DeleteOnClose, and the destroyed handler
    // clears the pointer so that the next click can open a new one.
    if (mSettingPanel)
        return;
    mSettingPanel = new SettingPanelDialog(this);
    mSettingPanel->setAttribute(Qt::WA_DeleteOnClose);
    connect(mSettingPanel, &QObject::destroyed, this, [this] {
        mSettingPanel = nullptr;
        reportLog::qos(QStringLiteral("app_SettingPanelDialog_destroy"), QString());
        _updateDialogMvpNoticeStatus();
    });
    mSettingPanel->show();
}
