#pragma once
#include "CListItemDelegate.h"
#include "CustomCombox.h"
#include "DeviceBase.h"
#include "DeviceList.h"
#include "ResourceNames.h"

#include <QListView>

// What filling a device list found: the device named like the current one (the last such row) or the first.
struct DeviceComboFill
{
    DeviceBase found;
    bool foundCurrent = false;
    bool empty = true;
};

// Styles a device list: plain list popup, 30-pixel rows without focus frame.
inline void styleDeviceCombo(CustomCombox* box)
{
    box->setStyleSheet(QStringLiteral(
        "QComboBox{padding-left:6px;border:1px solid rgb(183,191,197);border-radius:4px;font-size:12px;"
        "color:#596876;}\n"
        "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:center right;padding-right:10px;"
        "width:10px;height:9px;border:none;}\n"
        "QComboBox::down-arrow{image:url(%1);width:10px;height:9px;}\n"
        "QComboBox QAbstractItemView{border:1px solid rgb(183,191,197);border-radius:4px;font-size:12px;color:#596876;"
        "background-color:#FFFFFF;selection-color:#596876;selection-background-color:#DEE1E4;padding:0px;"
        "margin:0px;outline:0px;}\n"
        "QComboBox QAbstractItemView::item{color:rgba(89,104,118,1);border-radius:4px;}\n"
        "QComboBox QAbstractItemView::item:selected{color:#596876;background-color:#DEE1E4;}")
                           .arg(QLatin1String(ResourceNames::DeviceListArrow)));
    auto* delegate = new CListItemDelegate(box);
    delegate->setFixedHeight(30);
    delegate->m_focusFrame = false;
    box->setItemDelegate(delegate);
}

// Refills the list with the devices (text: display name, data: id) without reaching its selection handler.
// Every row named like the current device becomes current; without one the first row does.
template <typename Device>
DeviceComboFill fillDeviceCombo(CustomCombox* box, const DeviceList<Device>& list, const QString& currentName)
{
    DeviceComboFill fill;
    const bool blocked = box->blockSignals(true);
    box->clear();
    int fallbackRow = -1;
    for (const auto& device : list.devices) {
        box->addItem(device->name, device->id);
        const int row = box->count() - 1;
        if (fallbackRow < 0) {
            fallbackRow = row;
            fill.found = { device->name, device->id };
        }
        if (device->name == currentName) {
            box->setCurrentIndex(row);
            fill.found = { device->name, device->id };
            fill.foundCurrent = true;
        }
    }
    if (!fill.foundCurrent && fallbackRow >= 0)
        box->setCurrentIndex(fallbackRow);
    box->blockSignals(blocked);
    fill.empty = fallbackRow < 0;
    return fill;
}

// The device of the list's current row.
inline DeviceBase currentComboDevice(const CustomCombox* box)
{
    return { box->currentText(), box->currentData().toString() };
}
