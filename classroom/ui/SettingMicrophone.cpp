/*
 * Lets the user pick a microphone from a combo box and remembers the choice in m_current. A
 * refresh fills the box, passing the remembered name so that the device can be found again, and a
 * change of the box's index writes the new choice back.
 */
#include "SettingMicrophone.h"

#include "DeviceComboParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingMicrophone::SettingMicrophone(QWidget* parent)
    : QWidget(parent)
    , m_list(new CustomCombox(this))
{
    setFixedSize(530, 270);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // -1 leaves a side at its default margin, so only the left one is set here.
    verticalLayout->setContentsMargins(115, -1, -1, -1);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(-1, 35, -1, -1);
    auto* label = new QLabel(QStringLiteral("请选择麦克风设备"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("font-size:14px;\nfont-weight:400;\ncolor:rgba(89,104,118,1);"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addStretch();
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addSpacing(11);
    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_list->setObjectName(QStringLiteral("microPhoneList"));
    m_list->setFixedSize(300, 30);
    styleDeviceCombo(m_list);
    horizontalLayout_2->addWidget(m_list);
    horizontalLayout_2->addStretch();
    verticalLayout->addLayout(horizontalLayout_2);
    verticalLayout->addStretch();
    // Set before the connect below, so this reset does not reach the slot.
    m_list->setCurrentIndex(-1);
    connect(m_list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this] { slot_curDeviceChanged(currentComboDevice(m_list)); });
}

void SettingMicrophone::slot_curDeviceChanged(const DeviceBase& device)
{
    // A device without a name is ignored, and the earlier choice stays.
    if (!device.name.isEmpty())
        m_current = device;
}

void SettingMicrophone::RefreshMicroPhoneList(const MicListInfo& list)
{
    const DeviceComboFill fill = fillDeviceCombo(m_list, list, m_current.name);
    // An empty fill keeps m_current, so a later refresh still looks for the same name.
    if (!fill.empty)
        m_current = fill.found;
}
