#pragma once
#include <QSize>
#include <QWindow>

// The frameless native window one browser draws into. Every expose and resize is reported through
// signalResize so that the view fits the browser to it.
class CefWindow : public QWindow
{
    Q_OBJECT
public:
    explicit CefWindow(QWindow* parent = nullptr);
    ~CefWindow() override;

    // The size of geometry(): right - left + 1 by bottom - top + 1.
    QSize size() const override;
    void updateCefBrowserWindow();

signals:
    void signalResize();

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
