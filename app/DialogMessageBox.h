#pragma once
#include "CDialogBase.h"

class Ui_DialogMessageBox;
class WindowHandler;

// Two-button message box with title, subtitle, icon and a two-line message; the buttons are told apart by
// their signals (the modal result is always 0).
class DialogMessageBox : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogMessageBox(QWidget* parent = nullptr);
    ~DialogMessageBox() override;

    void setTitle(const QString& title, const QString& subTitle, const QString& iconStyleSheet);
    void setText(QString first, QString second);
    void setBtnText(const QString& left, const QString& right);

    // Characters that fit the first line; the rest moves to the front of the second.
    static constexpr int FirstLineLength = 24;

signals:
    void signal_clickedBtnLeft();
    void signal_clickedBtnRight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    Ui_DialogMessageBox* ui;
    WindowHandler* m_handler;
};
