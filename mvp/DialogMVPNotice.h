#pragma once
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class CustomPopWindowBtn;

// The notice bubble under the class list's notice button: the school's note and a got-it button.
class DialogMVPNotice : public QWidget
{
    Q_OBJECT
public:
    explicit DialogMVPNotice(QWidget* parent = nullptr);
    ~DialogMVPNotice() override;

    // Keeps the note; it reaches the label at the next resize.
    void ShowLayout_MVPNotice(QString note);
    QLabel* noteLabel() const { return m_note; }
    CustomPopWindowBtn* confirmButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_note = nullptr;
    CustomPopWindowBtn* m_ok = nullptr;
    QString m_text;
};
