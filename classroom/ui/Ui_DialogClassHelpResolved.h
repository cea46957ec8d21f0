/*
 * Builds a narrow notice: a heading, two message lines centred between thin separators, and a
 * button. The texts set here are those of the resolved case, so any other use has to replace them
 * after setupUi. The members are null until setupUi has run, and the dialog then owns the widgets
 * through Qt's parent links.
 */
#pragma once
#include "DialogHelpBase.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the resolved and the cancelled help notice.
class Ui_DialogClassHelpResolved
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QWidget* widget = nullptr;
    QLabel* label_first = nullptr;
    QLabel* label_second = nullptr;
    QWidget* widget_2 = nullptr;
    QPushButton* pushButtonResolved = nullptr;

    void setupUi(QDialog* dialog)
    {
        // Shared by both message lines, which read as one sentence and so must look alike.
        const QString white = QStringLiteral("font:14px; color:rgba(255,255,255, 1);");
        dialog->setObjectName(QStringLiteral("DialogClassHelpResolved"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->resize(180, 469);
        // The width is pinned, while the height may vary by a single pixel, between 468 and 469.
        dialog->setMinimumSize(180, 468);
        dialog->setMaximumSize(180, 469);
        // Bound to the object name set above; if only one of the two is renamed, the background is
        // lost.
        dialog->setStyleSheet(QStringLiteral("#DialogClassHelpResolved {background-color:#503695;}"));

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(4, 10, 4, 10);
        label = new QLabel(QStringLiteral("已解决求助问题"), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedHeight(42);
        label->setStyleSheet(QStringLiteral("font:14px; color:rgba(254, 218, 102, 1);"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        verticalLayout->addWidget(label);
        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setFixedHeight(1);
        widget->setStyleSheet(QStringLiteral("background-color: #6A54A5;"));
        verticalLayout->addWidget(widget);
        // Pairs with the equal spacer below the message, so both grow alike and keep the lines in
        // the middle. At a height of 469 the fixed parts, margins included, use 20 + 42 + 2 + 6 +
        // 14 + 40 = 124 and leave 345 for the two lines and these two spacers.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // The sentence about closing by itself runs on into the next label. These are only words:
        // the form starts no timer and closes nothing.
        label_first = new QLabel(QStringLiteral("已解决求助问题，秒"), dialog);
        label_first->setObjectName(QStringLiteral("label_first"));
        label_first->setStyleSheet(white);
        label_first->setFrameShape(QFrame::NoFrame);
        label_first->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        verticalLayout->addWidget(label_first);
        verticalLayout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
        label_second = new QLabel(QStringLiteral("后 此弹窗自动关闭"), dialog);
        label_second->setObjectName(QStringLiteral("label_second"));
        label_second->setStyleSheet(white);
        label_second->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        verticalLayout->addWidget(label_second);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        widget_2 = new QWidget(dialog);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        widget_2->setFixedHeight(1);
        widget_2->setStyleSheet(QStringLiteral("background-color: #6A54A5;"));
        verticalLayout->addWidget(widget_2);
        // The layout's own spacing is 0, so the gap above the button has to be an item of its own.
        verticalLayout->addItem(new QSpacerItem(20, 14, QSizePolicy::Minimum, QSizePolicy::Fixed));
        pushButtonResolved = new QPushButton(QStringLiteral("已解决"), dialog);
        pushButtonResolved->setObjectName(QStringLiteral("pushButtonResolved"));
        pushButtonResolved->setFixedSize(140, 40);
        pushButtonResolved->setStyleSheet(DialogHelpBase::helpButtonStyleSheet());
        DialogHelpBase::keepFocusOnBubble(pushButtonResolved);
        verticalLayout->addWidget(pushButtonResolved, 0, Qt::AlignCenter);
    }
};
