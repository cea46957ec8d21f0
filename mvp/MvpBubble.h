#pragma once
class QWidget;

namespace MvpBubble {
// A white bubble over the whole widget below a 6 px tip whose top is at x tipLeft + 12.
void paint(QWidget* widget, int tipLeft);
} // namespace MvpBubble
