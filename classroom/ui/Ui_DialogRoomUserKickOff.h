/*
 * Lays out a 514 by 250 notice with a picture beside two lines of text and a quit/retry button
 * pair underneath. setupUi nests the picture row and the button layout in verticalLayout and hangs
 * that in rootLayout, the layout installed on the dialog. It connects no signal, so reactions to
 * the buttons have to be added after it has run and filled the pointers.
 */
#pragma once
#include "ResourceNames.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the notice that the account entered the room elsewhere.
class Ui_DialogRoomUserKickOff
{
public:
    QVBoxLayout* rootLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget1 = nullptr;
    QVBoxLayout* textLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QHBoxLayout* buttonsLayout = nullptr;
    QPushButton* btn_quit = nullptr;
    QPushButton* btn_retry = nullptr;

    void setupUi(QDialog* dialog)
    {
        using namespace ResourceNames;
        dialog->setObjectName(QStringLiteral("DialogRoomUserKickOff"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(514, 250);

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        // With no margins here, the 54 above and 30 below in verticalLayout are measured from the
        // dialog's own edges.
        rootLayout->setContentsMargins(0, 0, 0, 0);
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 54, 0, 30);
        verticalLayout->setSpacing(0);

        // The row has no member pointer; the dialog owns it. Its fixed height of 95 equals the
        // picture's, so the picture fills it from top to bottom.
        auto* row = new QWidget(dialog);
        row->setFixedHeight(95);
        horizontalLayout = new QHBoxLayout(row);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(27);
        // The text starts at 45 + 108 + 27 = 180 and ends 20 before the right edge, which leaves
        // 514 - 180 - 20 = 314 pixels a line. Longer text does not wrap, since QLabel leaves word
        // wrap off by default.
        horizontalLayout->setContentsMargins(45, 0, 20, 0);
        widget1 = new QWidget(row);
        widget1->setObjectName(QStringLiteral("widget1"));
        widget1->setFixedSize(108, 95);
        widget1->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(KickOffPicture));
        textLayout = new QVBoxLayout();
        textLayout->setObjectName(QStringLiteral("textLayout"));
        textLayout->setSpacing(6);
        // One sentence is split over two labels to fix where the line breaks, so a change of
        // wording has to consider both.
        label = new QLabel(QStringLiteral("您的账号在其他地方登陆，您可以"), row);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(QStringLiteral("font:18px;color:#596876;"));
        label_2 = new QLabel(QStringLiteral("点击\"重试\"按钮重新进入。"), row);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setStyleSheet(QStringLiteral("font:18px; color:#596876;"));
        textLayout->addStretch();
        textLayout->addWidget(label);
        textLayout->addWidget(label_2);
        textLayout->addStretch();
        horizontalLayout->addWidget(widget1);
        horizontalLayout->addLayout(textLayout, 1);
        verticalLayout->addWidget(row);
        // Takes the height left over, 250 - 54 - 95 - 40 - 30 = 31 pixels, and so holds the
        // buttons at the bottom margin.
        verticalLayout->addStretch(1);

        buttonsLayout = new QHBoxLayout();
        buttonsLayout->setObjectName(QStringLiteral("buttonsLayout"));
        buttonsLayout->setSpacing(62);
        btn_quit = new QPushButton(QStringLiteral("退出"), dialog);
        btn_quit->setObjectName(QStringLiteral("btn_quit"));
        btn_retry = new QPushButton(QStringLiteral("重试"), dialog);
        btn_retry->setObjectName(QStringLiteral("btn_retry"));
        const QString style = QStringLiteral("QPushButton {font: 18px;color:#FFFFFF; border-image: url(%1);"
                                             "padding-bottom: 4px;}\nQPushButton:pressed {border-image: url(%2);}");
        // Both paths are substituted in a single arg() call, so a percent sign in the first path
        // is not mistaken for the second marker.
        btn_quit->setStyleSheet(style.arg(DlgBtnCancel, DlgBtnCancelPressed));
        btn_retry->setStyleSheet(style.arg(DlgBtnConfirm, DlgBtnConfirmPressed));
        buttonsLayout->addStretch();
        for (QPushButton* button : { btn_quit, btn_retry }) {
            button->setFixedSize(120, 40);
            buttonsLayout->addWidget(button);
        }
        buttonsLayout->addStretch();
        verticalLayout->addLayout(buttonsLayout);
        rootLayout->addLayout(verticalLayout);
    }
};
