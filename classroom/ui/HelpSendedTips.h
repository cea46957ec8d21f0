#pragma once
#include <QWidget>

class Ui_HelpSendedTips;

// Quick-fix tips shown under the list of a sent help request.
class HelpSendedTips : public QWidget
{
    Q_OBJECT
public:
    explicit HelpSendedTips(QWidget* parent = nullptr);
    ~HelpSendedTips() override;

private:
    Ui_HelpSendedTips* ui;
};
