/*
 * Lays out a fixed 283 x 47 row with an icon area and a one-line message; setupUi() parents the
 * widgets to the dialog, which then deletes them.
 */
#pragma once
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

// Form of the latest-version notice.
class Ui_DialogUpdated
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget = nullptr;
    QLabel* label = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogUpdated"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(283, 47);
        dialog->setMinimumSize(283, 47);

        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(7);
        horizontalLayout->setContentsMargins(17, 0, 0, 0);
        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setFixedSize(25, 25);
        label = new QLabel(QStringLiteral("更新检测：已更新到最新版本"), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(QStringLiteral("font:16px; color:#F77845;"));
        horizontalLayout->addWidget(widget);
        // Stretch 1 hands the label the width the fixed icon leaves over: 283 minus the 17 margin,
        // the 25 icon and the 7 spacing is 234 px, so a longer message needs a wider dialog.
        horizontalLayout->addWidget(label, 1);
    }
};
