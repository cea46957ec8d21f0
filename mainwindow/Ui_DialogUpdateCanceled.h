/*
 * Builds the one-line notice that an update was canceled: a small square widget followed by a
 * fixed text, in a dialog of fixed size. The dialog owns both widgets, and no signals, timers or
 * closing are set up here.
 */
#pragma once
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

// Form of the update-canceled notice.
class Ui_DialogUpdateCanceled
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget = nullptr;
    QLabel* label = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogUpdateCanceled"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(355, 47);
        dialog->setMinimumSize(355, 47);

        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(17, 0, 0, 0);
        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        // Left empty here; the fixed size reserves a 36 x 36 place before the text.
        widget->setFixedSize(36, 36);
        label = new QLabel(QStringLiteral("已取消更新，下次打开会再次提醒您哦~"), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(QStringLiteral("font:16px; color:#F77845;"));
        horizontalLayout->addWidget(widget);
        // The stretch of 1 gives the label all the remaining width: 355 - 17 - 36 = 302.
        horizontalLayout->addWidget(label, 1);
    }
};
