#pragma once
#include <QDialog>
#include <QString>

class QLabel;

// The urgent-mode notice over the main window. This is the stand-in until the notice itself arrives (its
// styled form replaces this class): the heading "提示", the note and a go-to-class button.
class DialogUrgentMode : public QDialog
{
    Q_OBJECT
public:
    explicit DialogUrgentMode(QWidget* parent = nullptr);

    void ShowLayout_Loginotice(QString note);
    QString note() const;

signals:
    void signal_btnEnterClassroom();

private:
    QLabel* m_note = nullptr;
};
