#pragma once
#include <QWidget>

class ClassHelpSendedTextTicker;
class QLabel;

// The title bar's help banner: an amber-rimmed pill with an alarm icon and a scrolling text (the teacher's help
// state), hidden at start.
class HelpInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HelpInfoWidget(QWidget* parent = nullptr);
    ~HelpInfoWidget() override;

    void setLabelText(const QString& text);
    // Shows or hides the scrolling text only; the banner and its icon stay as they are.
    void setTextTickerVisible(bool visible);

    ClassHelpSendedTextTicker* ticker() const { return m_ticker; }
    QLabel* iconLabel() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClassHelpSendedTextTicker* m_ticker;
    QLabel* m_icon;
};
