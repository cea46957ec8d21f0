#pragma once
#include <QWidget>

class QMovie;
class Ui_Skinning;

// The progress page of a skin picked in the skin picker, over a dark veil on the classroom.
class Skinning : public QWidget
{
    Q_OBJECT
public:
    explicit Skinning(QWidget* parent);
    ~Skinning() override;

    void setProgressValue(int value);

    Ui_Skinning* form() const { return ui; }
    QMovie* movie() const { return m_movie; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui_Skinning* ui;
    QMovie* m_movie;
};
