#pragma once
#include <QRasterWindow>
#include <QString>

namespace browla {

// What a browser draws into its native window: the page's title, address and load state (the page host has no
// layout engine). GUI thread only.
class BrowserSurface : public QRasterWindow
{
public:
    explicit BrowserSurface(QWindow* parent);

    void setTitle(const QString& title);
    void setAddress(const QString& url);
    void setState(const QString& state);

    // The native window with this id among the program's own windows, or null.
    static QWindow* findWindow(void* windowId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString address_;
    QString state_;
};

} // namespace browla
