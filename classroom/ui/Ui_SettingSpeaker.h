/*
 * Lays out a fixed 530 by 270 page with a hint, a ViewInSettingSpeaker strip and a play button in
 * one column. setupUi sets the vertical gaps with spacers, as the column's own spacing is 0, and
 * finishes by connecting the page's slots by name. The strip stays idle until its start() is
 * called, which setupUi does not do.
 */
#pragma once
#include "ViewInSettingSpeaker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the device settings' speaker page.
class Ui_SettingSpeaker
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label = nullptr;
    ViewInSettingSpeaker* label_speaker = nullptr;
    QPushButton* pushButton_playMP3 = nullptr;

    void setupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("SettingSpeaker"));
        page->setFixedSize(530, 270);
        page->setWindowTitle(QStringLiteral("Dialog"));

        horizontalLayout = new QHBoxLayout(page);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(60, 0, 60, 0);
        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->addItem(new QSpacerItem(20, 22, QSizePolicy::Minimum, QSizePolicy::Fixed));

        label = new QLabel(QStringLiteral("请点击以下按钮进行试听"), page);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(
            QStringLiteral("padding-left:48px;\nfont-size:14px;\nfont-weight:400;\ncolor:rgba(89,104,118,1);"));
        verticalLayout_2->addWidget(label);
        verticalLayout_2->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed));

        label_speaker = new ViewInSettingSpeaker(page);
        label_speaker->setObjectName(QStringLiteral("label_speaker"));
        // With a fixed policy the strip takes its size hint or the minimum, whichever is larger,
        // and does not stretch with the column. At width 310 columns() leaves gaps of (308 - 98) /
        // 50 = 4.2, and truncation puts the first dots at x = 5, 11, 17.
        label_speaker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label_speaker->setMinimumSize(310, 90);
        label_speaker->setFrameShape(QFrame::Box);
        label_speaker->setStyleSheet(QStringLiteral("QLabel{border: 1px solid rgb(192,192,192);border-radius: 4px;}"));
        verticalLayout_2->addWidget(label_speaker, 0, Qt::AlignHCenter);
        verticalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

        pushButton_playMP3 = new QPushButton(page);
        pushButton_playMP3->setObjectName(QStringLiteral("pushButton_playMP3"));
        // The border radius of 15 below is half this height, which gives fully rounded ends;
        // change the two together.
        pushButton_playMP3->setMinimumSize(311, 30);
        pushButton_playMP3->setStyleSheet(QStringLiteral(
            "QPushButton{background-color:rgba(255, 194, 7, 1);border-radius:15px;color:white;\nfont-size:12px;\n"
            "font-weight:600;\ncolor:rgba(255,255,255,1);}\n"));
        verticalLayout_2->addWidget(pushButton_playMP3, 0, Qt::AlignHCenter);
        verticalLayout_2->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
        // This expanding spacer takes the leftover height, so the items above keep to the top.
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout->addLayout(verticalLayout_2);
        // Links slots of the page that follow the pattern on_objectName_signal, such as
        // on_pushButton_playMP3_clicked, to the matching child. It has to come last, since it
        // finds only children that already exist and have their names.
        QMetaObject::connectSlotsByName(page);
    }
};
