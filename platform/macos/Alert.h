#pragma once
#include <string>

namespace macos {

enum class AlertStyle { Informational, Warning, Critical };

// A modal alert with one button; returns when it is pressed. Needs the GUI thread and a QApplication.
void showAlert(const std::string& message, const std::string& informative, AlertStyle style,
               const std::string& button);

} // namespace macos
