#pragma once
#include <QWidget>

// The page that shows the student's project picture. Least form until the real page arrives here.
class ProjectDemoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectDemoWidget(QWidget* parent = nullptr);

    void setPPTWidgetWH(int w, int h) { m_size = QSize(w, h); }
    QSize pptSize() const { return m_size; }

private:
    QSize m_size;
};
