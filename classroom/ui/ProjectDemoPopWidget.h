#pragma once
#include <QWidget>

class QPushButton;

// The tip under the slide area while the project picture is shown. Least form until the real tip arrives here.
class ProjectDemoPopWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectDemoPopWidget(QWidget* parent = nullptr);

    QPushButton* closeButton() const { return m_close; }

private:
    QPushButton* m_close;
};
