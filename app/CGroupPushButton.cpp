/*
 * Draws a button purely from images chosen by its state, and shares the active and hover states
 * among buttons with the same group ID. A process-wide multimap links IDs to buttons; SetGroupID()
 * maintains the entry and the destructor removes it. Focus, enter and leave events change the
 * button itself and then its whole group. Image paths are loaded when a picture is chosen and
 * painted, so setters only store a value and request a repaint.
 */
#include "CGroupPushButton.h"

#include "AppResources.h"

#include <QMouseEvent>
#include <QMultiMap>
#include <QPainter>
#include <QPixmap>

namespace {

// Holds plain pointers without owning them, so each button has to take itself out before it dies.
// There is no lock; use it from the GUI thread.
QMultiMap<QString, CGroupPushButton*>& groupButtons()
{
    static QMultiMap<QString, CGroupPushButton*> g_mapGroupButtons;
    return g_mapGroupButtons;
}

bool loads(const QString& path)
{
    return !path.isEmpty() && !QPixmap(path).isNull();
}

} // namespace

void addToMapGroupButtons(CGroupPushButton* button)
{
    if (!button || button->groupID().isEmpty())
        return;
    // A multimap would accept the same pair twice, and group changes would then reach the button
    // twice.
    if (groupButtons().contains(button->groupID(), button))
        return;
    groupButtons().insert(button->groupID(), button);
}

void removeFromMapGroupButtons(CGroupPushButton* button)
{
    if (!button || button->groupID().isEmpty())
        return;
    groupButtons().remove(button->groupID(), button);
}

// Buttons without an ID are never entered, so an empty ID gives an empty list and the group
// setters do nothing.
QList<CGroupPushButton*> SearchFromMapGroupButtons(const QString& id)
{
    return groupButtons().values(id);
}

CGroupPushButton::CGroupPushButton(QWidget* parent)
    : QPushButton(parent)
{
    AppResources::init();
    setMouseTracking(true);
}

CGroupPushButton::~CGroupPushButton()
{
    removeFromMapGroupButtons(this);
}

void CGroupPushButton::SetGroupID(const QString& id)
{
    if (id == m_groupId)
        return;
    // The entry is found by the current ID, so it has to go before the ID changes. Otherwise it
    // would stay under the old ID and outlive the button.
    removeFromMapGroupButtons(this);
    m_groupId = id;
    addToMapGroupButtons(this);
}

void CGroupPushButton::setNormalImg(const QString& path)
{
    m_normalImg = path;
    update();
}

void CGroupPushButton::setHoverdImg(const QString& path)
{
    m_hoverImg = path;
    update();
}

void CGroupPushButton::setPushedImg(const QString& path)
{
    m_pushedImg = path;
    update();
}

void CGroupPushButton::setNoActivedImg(QString path)
{
    m_inactiveImg = std::move(path);
    update();
}

void CGroupPushButton::setActived(bool active)
{
    m_active = active;
    update();
}

// Turning hover on sets only the group flag, which shows the hover image on members the pointer
// isn't over. Turning it off clears the button's own pointer flag as well, since either flag alone
// selects that image.
void CGroupPushButton::setHoverd(bool hovered)
{
    m_groupHovered = hovered;
    if (!hovered)
        m_state &= ~PointerOver;
    update();
}

void CGroupPushButton::setActivedByGroupID(const QString& id, bool active)
{
    for (CGroupPushButton* button : SearchFromMapGroupButtons(id))
        button->setActived(active);
}

void CGroupPushButton::setHoverdByGroupID(const QString& id, bool hovered)
{
    for (CGroupPushButton* button : SearchFromMapGroupButtons(id))
        button->setHoverd(hovered);
}

// Pressed comes before hover, hover before inactive, and the normal image is last. A state whose
// image is unset or fails to load falls through to the next: a pressed button under the pointer
// without a pushed image shows the hover image.
QString CGroupPushButton::currentImagePath() const
{
    if ((m_state & Pressed) && loads(m_pushedImg))
        return m_pushedImg;
    if (((m_state & PointerOver) || m_groupHovered) && loads(m_hoverImg))
        return m_hoverImg;
    if (!m_active && loads(m_inactiveImg))
        return m_inactiveImg;
    if (loads(m_normalImg))
        return m_normalImg;
    return QString();
}

void CGroupPushButton::mousePressEvent(QMouseEvent* event)
{
    // Not the push button's own handling: no pressed signal, no auto-repeat, no checking.
    if (event->buttons() & Qt::LeftButton) {
        m_state |= Pressed;
        update();
    }
}

void CGroupPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The buttons still held are listed here without the one just released, so letting go of the
    // right button during a left press doesn't end the press.
    if (event->buttons() & Qt::LeftButton)
        return;
    // The click counts wherever the pointer is at the release.
    if (m_state & Pressed)
        emit clicked(false);
    m_state &= ~Pressed;
    update();
}

void CGroupPushButton::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    // Set directly as well, because a button without a group ID isn't reached through the map.
    setActived(true);
    setActivedByGroupID(m_groupId, true);
}

void CGroupPushButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    setActived(false);
    setActivedByGroupID(m_groupId, false);
}

void CGroupPushButton::enterEvent(QEvent* event)
{
    m_state |= PointerOver;
    update();
    setHoverdByGroupID(m_groupId, true);
    event->accept();
}

// On a move between two members Qt sends the leave before the enter, so the group's hover goes off
// and then on again.
void CGroupPushButton::leaveEvent(QEvent* event)
{
    m_state &= ~PointerOver;
    update();
    setHoverdByGroupID(m_groupId, false);
    event->accept();
}

// The base painting is not called, so text, icon and focus frame don't appear, and without a
// loadable image nothing is drawn. The image is stretched to the button's rectangle regardless of
// its proportions.
void CGroupPushButton::paintEvent(QPaintEvent*)
{
    const QString path = currentImagePath();
    if (path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(rect(), QPixmap(path));
}

void CGroupPushButton::setHidden(bool hidden)
{
    // Keeps the button from reappearing with its own hover flag still set; the group's flag is
    // left as it is.
    m_state &= ~PointerOver;
    update();
    QPushButton::setHidden(hidden);
}
