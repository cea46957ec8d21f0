#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// The tip under the slide area while a project picture is shown: a translucent dark bubble whose arrow points up
// from its middle, a white hint and a close button whose click the owner connects.
class ProjectDemoPopWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectDemoPopWidget(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QPushButton* m_close;
};
