/*
 * Raises one signal for each resize, expose or explicit update, before the base class handles the
 * event.
 */
#include "CefWindow.h"

#include <QExposeEvent>
#include <QResizeEvent>

CefWindow::CefWindow(QWindow* parent)
    : QWindow(parent)
{
    setFlags(Qt::FramelessWindowHint);
}

CefWindow::~CefWindow()
{
    destroy();
}

QSize CefWindow::size() const
{
    const QRect g = geometry();
    // QRect edges are inclusive: left 10 and width 100 give right 109, and 109 - 10 + 1 = 100.
    return QSize(g.right() - g.left() + 1, g.bottom() - g.top() + 1);
}

void CefWindow::updateCefBrowserWindow()
{
    emit signalResize();
}

void CefWindow::exposeEvent(QExposeEvent* event)
{
    emit signalResize();
    QWindow::exposeEvent(event);
}

void CefWindow::resizeEvent(QResizeEvent* event)
{
    emit signalResize();
    QWindow::resizeEvent(event);
}
