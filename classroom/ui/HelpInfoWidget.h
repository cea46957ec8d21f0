#pragma once
#include <QWidget>

class QLabel;

// The help information strip of the title bar, hidden at start. Least form until the real strip arrives here.
class HelpInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HelpInfoWidget(QWidget* parent = nullptr);

    void setLabelText(const QString& text);
    void setTextTickerVisible(bool visible);

private:
    QLabel* m_text;
};
