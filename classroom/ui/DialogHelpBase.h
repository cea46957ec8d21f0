#pragma once
#include "CDialogBase.h"

#include <QPointer>
#include <QPushButton>

// The classroom's speech-bubble popup: a frameless, translucent dialog painted as a rounded purple panel whose
// arrow at the top right points at its anchor button. Shown, it hangs under the anchor; it closes when the
// focus leaves it.
class DialogHelpBase : public CDialogBase
{
    Q_OBJECT
public:
    DialogHelpBase(QWidget* parent, QPushButton* anchor);
    ~DialogHelpBase() override;

    // Fitted to its content, placed under the anchor, shown, raised and focused.
    void show();
    void autoReposPosition() override;

    QPushButton* anchor() const { return m_anchor; }

    // The style of the bubbles' orange buttons (grey while disabled).
    static QString helpButtonStyleSheet();
    // A thin line between the rows of a bubble.
    static QWidget* newLine(QWidget* parent);
    // Clicks on a bubble's buttons keep the focus on the bubble, as on the desktop the popups come from.
    static void keepFocusOnBubble(QWidget* button);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QPushButton> m_anchor;
};
