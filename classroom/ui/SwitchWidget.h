#pragma once
#include <QWidget>

class QPushButton;

// The popup of the line-switch button. Least form until the real popup arrives here: it shows itself next to its
// anchor and offers the compatible mode.
class SwitchWidget : public QWidget
{
    Q_OBJECT
public:
    SwitchWidget(QWidget* parent, QPushButton* anchor);

    void show();

signals:
    void signal_pushButton_Flash();

private:
    QPushButton* m_anchor;
};
