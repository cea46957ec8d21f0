#pragma once
#include <QDialog>
#include <QString>
#include <memory>

class Ui_DialogUrgentMode;

// The urgent-mode notice over the main window: the heading "提示", the school's note and a go-to-class button.
class DialogUrgentMode : public QDialog
{
    Q_OBJECT
public:
    explicit DialogUrgentMode(QWidget* parent = nullptr);
    ~DialogUrgentMode() override;

    void ShowLayout_Loginotice(QString note);
    QString note() const;
    void setPushbuttonTristate();
    Ui_DialogUrgentMode* form() const { return ui.get(); }

signals:
    void signal_btnEnterClassroom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_DialogUrgentMode> ui;
};
