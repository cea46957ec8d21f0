#pragma once
#include <QWidget>

class Ui_NetworkErrorWidget;

// The page shown in place of a browser whose page failed to load. A click on the reload button emits signal_reloadUrl;
// the owning view keeps the page's URL in the dynamic property "url".
class NetworkErrorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkErrorWidget(QWidget* parent = nullptr);
    ~NetworkErrorWidget() override;

    Ui_NetworkErrorWidget* ui() const { return mUi; }

signals:
    void signal_reloadUrl();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui_NetworkErrorWidget* mUi;
};
