#include "StaticTextLabel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QVector>

#include <algorithm>

StaticTextLabel::StaticTextLabel(QWidget* parent)
    : StaticTextLabel(QString(), parent)
{ }

StaticTextLabel::StaticTextLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    m_static.setTextFormat(Qt::PlainText);
}

void StaticTextLabel::paintEvent(QPaintEvent* event)
{
    const QString current = text();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(current));
    // One plain line of an enabled label, left and vertically centred: drawn from the kept layout.
    if (!plain || !isEnabled() || current.isEmpty() || current.contains(QLatin1Char('\n')) || wordWrap()
        || (align & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) != Qt::AlignLeft
        || (align & Qt::AlignVertical_Mask) != Qt::AlignVCenter || !pixmap(Qt::ReturnByValue).isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    if (current != m_laidOutText || font() != m_laidOutFont) {
        m_laidOutText = current;
        m_laidOutFont = font();
        // A label picks fonts per script (and per language for Han); a kept layout does not: only Latin texts
        // in the label's own font are kept.
        const QFontMetrics metrics(m_laidOutFont);
        const QVector<uint> characters = current.toUcs4();
        m_ownFont = std::all_of(characters.begin(), characters.end(), [&metrics](uint c) {
            const QChar::Script script = QChar::script(c);
            return (script == QChar::Script_Latin || script == QChar::Script_Common) && metrics.inFontUcs4(c);
        });
        if (m_ownFont) {
            ++m_layoutCount;
            m_static.setText(current);
            m_static.prepare(QTransform(), m_laidOutFont);
        }
    }
    if (!m_ownFont) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // As a label: without an indent of its own, a framed label keeps half an x from its frame.
    const int indentation = indent() < 0 && frameWidth() != 0
        ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin()
        : indent();
    if (indentation > 0)
        area.setLeft(area.left() + indentation);
    const QFontMetricsF metrics(m_laidOutFont);
    const qreal top = area.y() + (area.height() - (metrics.ascent() + metrics.descent())) / 2;
    painter.setFont(m_laidOutFont);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    painter.drawStaticText(QPointF(area.x(), top), m_static);
}
