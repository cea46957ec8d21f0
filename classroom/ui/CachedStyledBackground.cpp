#include "CachedStyledBackground.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

CachedStyledBackground* CachedStyledBackground::install(QWidget* widget)
{
    return new CachedStyledBackground(widget);
}

CachedStyledBackground::CachedStyledBackground(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    takeOver();
}

void CachedStyledBackground::takeOver()
{
    // A style sheet's polish marks the widget for a styled background, which the widget would paint before its
    // own paint event: the picture stands in for it.
    if (m_widget->testAttribute(Qt::WA_StyledBackground)) {
        m_styled = true;
        m_widget->setAttribute(Qt::WA_StyledBackground, false);
    }
    m_stale = true;
}

bool CachedStyledBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
        m_styled = false;
        takeOver();
        break;
    // What a style sheet's background may follow: the size, the palette and the states its rules can name.
    case QEvent::Resize:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        m_stale = true;
        break;
    case QEvent::Paint:
        if (m_widget->testAttribute(Qt::WA_StyledBackground))
            takeOver();
        if (m_styled)
            paint();
        break;
    default:
        break;
    }
    return false;
}

void CachedStyledBackground::paint()
{
    const qreal ratio = m_widget->devicePixelRatioF();
    const QSize pixels = m_widget->size() * ratio;
    if (m_stale || m_picture.size() != pixels || m_picture.devicePixelRatioF() != ratio) {
        m_stale = false;
        ++m_renderCount;
        if (m_picture.size() != pixels || m_picture.devicePixelRatioF() != ratio) {
            m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(ratio);
        }
        m_picture.fill(Qt::transparent);
        QPainter painter(&m_picture);
        // As the widget paints its styled background.
        QStyleOption option;
        option.initFrom(m_widget);
        m_widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, m_widget);
    }
    QPainter(m_widget).drawImage(0, 0, m_picture);
}
