/*
 * Lays out a frame with a picture, an error message and two ways on, a reload button and a
 * link-like exit button, stacked in its centre. setupUi builds the stack in verticalLayout, puts
 * it in the middle cell of gridLayout, and puts that into gridLayout_2, the layout installed on
 * the frame. Clicks have no effect until the code that uses the form connects them.
 */
#pragma once
#include "ResourceNames.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the classroom-crashed frame.
class Ui_FrameNARoomCrashed
{
public:
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QLabel* label = nullptr;
    QPushButton* btn_reload = nullptr;
    QPushButton* btnExitRoom = nullptr;

    void setupUi(QFrame* frame)
    {
        using namespace ResourceNames;
        frame->setObjectName(QStringLiteral("FrameNARoomCrashed"));
        frame->setWindowTitle(QStringLiteral("Frame"));
        frame->resize(721, 590);
        // Scoped by object name, so the fill does not spread to the picture, label or buttons; the
        // name has to equal the one set above.
        frame->setStyleSheet(QStringLiteral("#FrameNARoomCrashed { background-color:#E5D9FF;}"));

        gridLayout_2 = new QGridLayout(frame);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        // Made without a parent because a widget can have only one top-level layout; addLayout()
        // at the end hands it to gridLayout_2.
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(4, 4, 4, 4);
        // Only the outer rows and columns stretch, so growing the frame adds space around the
        // stack, not inside it.
        gridLayout->setRowStretch(0, 1);
        gridLayout->setRowStretch(2, 1);
        gridLayout->setColumnStretch(0, 1);
        gridLayout->setColumnStretch(2, 1);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        widget = new QWidget(frame);
        widget->setObjectName(QStringLiteral("widget"));
        // A plain widget takes no size from a style sheet picture, so without the fixed size the
        // layout could shrink it to nothing.
        widget->setFixedSize(270, 276);
        widget->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(CrashRocket));
        verticalLayout->addWidget(widget, 0, Qt::AlignHCenter);
        label = new QLabel(QStringLiteral("抱歉,教室出错了!"), frame);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(QStringLiteral("font:13px; color:#716099;"));
        label->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(label, 0, Qt::AlignHCenter);
        verticalLayout->addSpacing(28);
        btn_reload = new QPushButton(QStringLiteral("重新加载"), frame);
        btn_reload->setObjectName(QStringLiteral("btn_reload"));
        btn_reload->setFixedSize(104, 41);
        btn_reload->setCursor(Qt::PointingHandCursor);
        // %2 appears twice and arg() replaces both, so hover and pressed share a picture. The
        // pressed rule belongs last because a pressed button is normally hovered too, and the
        // later of two equally specific rules wins.
        btn_reload->setStyleSheet(QStringLiteral("QPushButton {border-image: url(%1); color:#FFFFFF; font:18px; "
                                                 "padding-bottom:4px;}\nQPushButton:hover {border-image: url(%2);}\n"
                                                 "QPushButton:pressed {border-image: url(%2);}")
                                      .arg(CrashRecoveryNormal, CrashRecoveryHover));
        verticalLayout->addWidget(btn_reload, 0, Qt::AlignHCenter);
        // A class that faults at every reload can still be left to the timetable.
        verticalLayout->addSpacing(14);
        btnExitRoom = new QPushButton(QStringLiteral("退出教室"), frame);
        btnExitRoom->setObjectName(QStringLiteral("btnExitRoom"));
        btnExitRoom->setStyleSheet(
            QStringLiteral("font:14px; text-decoration: underline; color:#716099; border:none;"));
        btnExitRoom->setCursor(Qt::PointingHandCursor);
        verticalLayout->addWidget(btnExitRoom, 0, Qt::AlignHCenter);

        gridLayout->addLayout(verticalLayout, 1, 1);
        gridLayout_2->addLayout(gridLayout, 0, 0);
    }
};
