#pragma once
#include <QWidget>

class QMovie;
class Ui_UpdatingTheme;

// The skin progress page at class entry, over the classroom background. Cancel hides it and tells the skin
// service to drop the styles of the request under way.
class UpdatingTheme : public QWidget
{
    Q_OBJECT
public:
    explicit UpdatingTheme(QWidget* parent);
    ~UpdatingTheme() override;

    void setProgressValue(int value);

    Ui_UpdatingTheme* form() const { return ui; }
    QMovie* movie() const { return m_movie; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void slot_btnCancle();

    Ui_UpdatingTheme* ui;
    QMovie* m_movie;
};
