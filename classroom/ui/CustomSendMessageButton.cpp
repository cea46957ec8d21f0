/*
 * Swaps the icon on press and release and leaves the click handling to QPushButton. The
 * constructor registers the images but sets no icon.
 */
#include "CustomSendMessageButton.h"

#include "ClassroomUiResources.h"
#include "ResourceNames.h"

CustomSendMessageButton::CustomSendMessageButton(QWidget* parent)
    : QPushButton(parent)
{
    ClassroomUiResources::init();
    setIconSize(QSize(24, 24));
}

void CustomSendMessageButton::setSendIcon(const char* resource)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(resource), QSize(), QIcon::Normal, QIcon::Off);
    setIcon(icon);
}

void CustomSendMessageButton::mousePressEvent(QMouseEvent* event)
{
    setSendIcon(ResourceNames::ChatSendActive);
    QPushButton::mousePressEvent(event);
}

void CustomSendMessageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The icon changes before QPushButton emits clicked, so an icon set by a click handler stays.
    setSendIcon(ResourceNames::ChatSendIdle);
    QPushButton::mouseReleaseEvent(event);
}
