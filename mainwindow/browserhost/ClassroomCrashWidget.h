#pragma once
#include <QWidget>

class Ui_ClassroomCrashWidget;

// The page shown in place of a browser whose renderer process crashed. A click on the reload button emits
// signal_reloadUrl; the owning view keeps the page's URL in the dynamic property "url".
class ClassroomCrashWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClassroomCrashWidget(QWidget* parent = nullptr);
    ~ClassroomCrashWidget() override;

    Ui_ClassroomCrashWidget* ui() const { return mUi; }

signals:
    void signal_reloadUrl();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui_ClassroomCrashWidget* mUi;
};
