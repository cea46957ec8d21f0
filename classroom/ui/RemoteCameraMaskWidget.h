#pragma once
#include <QWidget>

class QLabel;

// The teacher's name tag over the teacher's video: the name on a dark rounded backdrop near the top-left corner.
class RemoteCameraMaskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RemoteCameraMaskWidget(QWidget* parent = nullptr);

    void setTeacherName(QString name);
    QString teacherName() const;
    QLabel* nameLabel() const { return m_name; }
    QLabel* backdrop() const { return m_backdrop; }

private:
    QLabel* m_backdrop;
    QLabel* m_name;
};
