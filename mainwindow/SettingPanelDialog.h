#pragma once
#include "CDialogBase.h"
#include "CalcWorker.h"

class QPushButton;
class Ui_SettingPanelDialog;

// Style of a check mark on the settings panel.
void update_btn_status(QPushButton* button, bool on);

// The small settings window: face stickers and GPU acceleration for the next start, the clearable cache size
// (counted on a worker thread) and clearing the cache by restarting.
class SettingPanelDialog : public CDialogBase
{
public:
    explicit SettingPanelDialog(QWidget* parent);
    ~SettingPanelDialog() override;

    // Stores changed switches, reports and closes.
    void DoClose();

    // "可安全清理<n><unit>内存" for a total in bytes.
    static QString sizeText(qlonglong bytes);

    Ui_SettingPanelDialog* form() const { return ui; }
    bool faceOn() const { return mFace; }
    bool gpuOn() const { return mGPU; }
    CalcWorker* worker() { return &mWorker; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onSwitchClicked(QPushButton* button, bool& value, const QString& clickedId, const QString& statusId);
    void onClearClicked();
    void onSize(qlonglong value);

    Ui_SettingPanelDialog* ui = nullptr;
    bool mFace = true;
    bool mGPU = true;
    CalcWorker mWorker;
};
