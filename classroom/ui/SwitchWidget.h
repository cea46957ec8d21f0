#pragma once
#include "DialogHelpBase.h"

class QLabel;
class Ui_SwitchWidget;

// The line-switch popup under the switch button: the current line and the two modes; choosing the compatible
// mode leaves the native classroom for the web classroom.
class SwitchWidget : public DialogHelpBase
{
    Q_OBJECT
public:
    SwitchWidget(QWidget* parent, QPushButton* anchor);
    ~SwitchWidget() override;

    // Placed under the anchor and shown at its form's size (not refitted).
    virtual void show();

    Ui_SwitchWidget* form() const { return ui; }
    QLabel* fastModeLabel() const { return m_fastLabel; }
    QLabel* compatibleModeLabel() const { return m_compatibleLabel; }

    static QString selectedStyleSheet();
    static QString unselectedStyleSheet();

signals:
    void signal_pushButton_Flash();

public slots:
    void slot_pushButton_Flash();

private:
    Ui_SwitchWidget* ui;
    QLabel* m_fastLabel;
    QLabel* m_compatibleLabel;
};
