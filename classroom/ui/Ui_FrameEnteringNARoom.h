/*
 * Lays out a frame that stacks a loading picture and text, a failure line with an exit button, and
 * an error code in the centre of a background picture. setupUi creates the loading and failure
 * parts together and hides neither, so which of them is seen depends on the code that uses the
 * pointers afterwards. gridLayout spreads gridFrame over the whole frame, and gridLayout_2 centres
 * the stack inside it.
 */
#pragma once
#include "ResourceNames.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the entering-class frame.
class Ui_FrameEnteringNARoom
{
public:
    QGridLayout* gridLayout = nullptr;
    QFrame* gridFrame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* loadingGif = nullptr;
    QLabel* loading = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* lblFailedTip = nullptr;
    QPushButton* btnExitRoom = nullptr;
    QLabel* lblErrorCode = nullptr;

    void setupUi(QFrame* frame)
    {
        frame->setObjectName(QStringLiteral("FrameEnteringNARoom"));
        frame->setWindowTitle(QStringLiteral("Form"));
        frame->resize(900, 550);
        // The id selector limits the background to this frame; without it the border-image would
        // also apply to the child widgets. It matches on the object name, so a rename above must
        // be repeated here.
        frame->setStyleSheet(
            QStringLiteral("#FrameEnteringNARoom { border-image: url(%1); }").arg(ResourceNames::ClassroomBackground));

        gridLayout = new QGridLayout(frame);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridFrame = new QFrame(frame);
        gridFrame->setObjectName(QStringLiteral("gridFrame"));
        gridFrame->setStyleSheet(QString());
        gridLayout_2 = new QGridLayout(gridFrame);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        // Rows and columns 0 and 2 stay empty and stretch equally, so the content in cell (1, 1)
        // is centred at any larger frame size.
        gridLayout_2->setRowStretch(0, 1);
        gridLayout_2->setRowStretch(2, 1);
        gridLayout_2->setColumnStretch(0, 1);
        gridLayout_2->setColumnStretch(2, 1);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // Created without a picture or movie. The fixed size holds its place, so the text below
        // does not move when one is set.
        loadingGif = new QLabel(gridFrame);
        loadingGif->setObjectName(QStringLiteral("loadingGif"));
        loadingGif->setFixedSize(130, 130);
        loadingGif->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(loadingGif, 0, Qt::AlignHCenter);
        // The layout's spacing is 0, so the gaps down the stack come from the explicit addSpacing
        // calls. They remain even when a neighbouring widget is hidden.
        verticalLayout->addSpacing(8);
        loading = new QLabel(QStringLiteral("加载中......"), gridFrame);
        loading->setObjectName(QStringLiteral("loading"));
        loading->setStyleSheet(QStringLiteral("font:18px; font-weight:500; color:#FFFFFF;"));
        loading->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(loading, 0, Qt::AlignHCenter);
        verticalLayout->addSpacing(23);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        lblFailedTip = new QLabel(QStringLiteral("哎呀......进教室失败, 点击"), gridFrame);
        lblFailedTip->setObjectName(QStringLiteral("lblFailedTip"));
        lblFailedTip->setStyleSheet(QStringLiteral("font:14px; color:#FFFFFF;"));
        // Styled as an underlined link because its text completes the sentence begun in
        // lblFailedTip; the two make sense only together.
        btnExitRoom = new QPushButton(QStringLiteral("退出教室"), gridFrame);
        btnExitRoom->setObjectName(QStringLiteral("btnExitRoom"));
        btnExitRoom->setStyleSheet(
            QStringLiteral("font:14px; text-decoration: underline; color:#FF6600; border:none;"));
        btnExitRoom->setCursor(Qt::PointingHandCursor);
        horizontalLayout->addStretch();
        horizontalLayout->addWidget(lblFailedTip);
        horizontalLayout->addWidget(btnExitRoom);
        horizontalLayout->addStretch();
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout->addSpacing(15);
        // Caption and number share one text, so an update has to write both.
        lblErrorCode = new QLabel(QStringLiteral("错误码: 100"), gridFrame);
        lblErrorCode->setObjectName(QStringLiteral("lblErrorCode"));
        lblErrorCode->setStyleSheet(QStringLiteral("font:12px; color:#A598FF;"));
        lblErrorCode->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(lblErrorCode, 0, Qt::AlignHCenter);

        gridLayout_2->addLayout(verticalLayout, 1, 1);
        gridLayout->addWidget(gridFrame, 0, 0);
    }
};
