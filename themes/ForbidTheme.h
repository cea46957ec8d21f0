#pragma once
#include <QWidget>

class QLabel;

// The notice that skins change only before or after class: frameless, 260 x 40, a centred white text on a
// rounded dark veil.
class ForbidTheme : public QWidget
{
    Q_OBJECT
public:
    explicit ForbidTheme(QWidget* parent);

    QString text() const;
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};
