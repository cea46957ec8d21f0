#pragma once
#include <QPushButton>

class QLabel;

// One tickable issue of the help list: a tick mark and the issue's text. The list makes it checkable and gives
// it the property "id"; its checked state is the issue's selection.
class HelpButtonIssue : public QPushButton
{
    Q_OBJECT
public:
    explicit HelpButtonIssue(QWidget* parent = nullptr);
    ~HelpButtonIssue() override;

    void init();

    QLabel* label() const { return m_label; }
    QLabel* tickIcon() const { return m_icon; }

    // The tick mark's styles: not ticked and ticked.
    static QString helpIconStyleSheet();
    static QString tickedStyleSheet();

private:
    QLabel* m_label;
    QLabel* m_icon;
};
