#pragma once
#include <QWidget>

// Placeholder for the main window until the real one with its browser views arrives: a plain window that
// ends the framework's loop when it is closed, with the signals the application callback emits.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

signals:
    void signal_ShowWebClassUI(QString url, QString type, QString classID, QString studentID, QString authorization,
                               QString parentId, QString token);
    void signal_ShowNAClassUI(QString type, QString classID, QString studentID, QString authorization,
                              QString parentId, QString token);
    void signal_browserOnNewTab(QString url);
    void signal_exitClass();

protected:
    void closeEvent(QCloseEvent* event) override;
};
