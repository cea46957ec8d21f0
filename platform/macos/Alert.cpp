/*
 * Builds a message box on the stack and blocks in its event loop until it is closed; without a
 * widget application it returns having shown nothing.
 */
#include "Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace macos {

void showAlert(const std::string& message, const std::string& informative, AlertStyle style,
               const std::string& button)
{
    // The cast fails for a null instance and for a non-widget application alike; constructing a
    // QMessageBox there would abort the process.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box;
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    switch (style) {
    case AlertStyle::Informational:
        box.setIcon(QMessageBox::Information);
        break;
    case AlertStyle::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case AlertStyle::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace macos
