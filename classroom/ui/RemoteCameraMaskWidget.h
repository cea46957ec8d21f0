#pragma once
#include <QWidget>

class QLabel;

// The teacher's name tag over the teacher's video. Least form until the real tag arrives here.
class RemoteCameraMaskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RemoteCameraMaskWidget(QWidget* parent);

    void setTeacherName(QString name);
    QString teacherName() const;

private:
    QLabel* m_name;
};
