/*
 * Lays out a narrow popup with the current line in a heading and two flat buttons below it, each
 * under a hairline. setupUi stacks them in verticalLayout without spacing or margins, so the
 * distances come from the fixed heights and the heading's own margins. It gives the buttons no
 * text and connects nothing; both are left to the code that uses the form.
 */
#pragma once
#include "DialogHelpBase.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the line-switch popup.
class Ui_SwitchWidget
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QWidget* widget = nullptr;
    QPushButton* pushButton_na = nullptr;
    QWidget* widget_2 = nullptr;
    QPushButton* pushButton_Flash = nullptr;

    void setupUi(QDialog* form)
    {
        const QString labelStyle = QStringLiteral("font:14px; color:rgba(254, 218, 102, 1);");
        form->setObjectName(QStringLiteral("SwitchWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        form->resize(179, 142);
        // Only the width is pinned; the height can still change. The heading needs 15 + 25 + 6 =
        // 46 and the rest 1 + 40 + 1 + 40 = 82, together 128 of the initial 142.
        form->setMinimumWidth(179);
        form->setMaximumWidth(179);
        form->setStyleSheet(QString());

        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        // Left and right margins are read back and kept, so that only top and bottom change.
        const QMargins margins = horizontalLayout->contentsMargins();
        horizontalLayout->setContentsMargins(margins.left(), 15, margins.right(), 6);
        // This stretch and the one at the end centre the two labels as one phrase, whatever the
        // length of the second.
        horizontalLayout->addStretch();
        label_2 = new QLabel(QStringLiteral("当前线路："), form);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setFixedHeight(25);
        label_2->setStyleSheet(labelStyle);
        horizontalLayout->addWidget(label_2);
        // The name of the line has its own label, so it can be replaced without touching the
        // caption before it.
        label = new QLabel(QStringLiteral("极速模式"), form);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedHeight(25);
        label->setStyleSheet(labelStyle);
        horizontalLayout->addWidget(label);
        horizontalLayout->addStretch();
        verticalLayout->addLayout(horizontalLayout);

        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        // A one-pixel-high widget serves as separator. It is narrower than the popup, 170 of 179,
        // so it needs the AlignHCenter below to sit in the middle.
        widget->setFixedSize(170, 1);
        widget->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0.2);\n"));
        verticalLayout->addWidget(widget, 0, Qt::AlignHCenter);
        pushButton_na = new QPushButton(form);
        pushButton_na->setObjectName(QStringLiteral("pushButton_na"));
        pushButton_na->setFlat(true);
        pushButton_na->setFixedHeight(40);
        pushButton_na->setCursor(Qt::PointingHandCursor);
        // Without this a focus outline or border could be drawn around the row, although the
        // button is flat.
        pushButton_na->setStyleSheet(QStringLiteral("outline: none;\nborder:none;"));
        DialogHelpBase::keepFocusOnBubble(pushButton_na);
        verticalLayout->addWidget(pushButton_na);
        widget_2 = new QWidget(form);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        widget_2->setFixedSize(160, 1);
        widget_2->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0.2);"));
        verticalLayout->addWidget(widget_2, 0, Qt::AlignHCenter);
        pushButton_Flash = new QPushButton(form);
        pushButton_Flash->setObjectName(QStringLiteral("pushButton_Flash"));
        pushButton_Flash->setFlat(true);
        pushButton_Flash->setFixedHeight(40);
        pushButton_Flash->setCursor(Qt::PointingHandCursor);
        pushButton_Flash->setStyleSheet(QStringLiteral("outline: none;border:none;"));
        // Both buttons go through this helper, so a further one added here needs the same call to
        // behave alike.
        DialogHelpBase::keepFocusOnBubble(pushButton_Flash);
        verticalLayout->addWidget(pushButton_Flash);
    }
};
