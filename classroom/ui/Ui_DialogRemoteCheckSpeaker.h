/*
 * Lays out a fixed-size dialog that asks whether a sound can be heard, with a title row, a
 * ViewInSettingSpeaker strip and a no/yes button pair. setupUi builds it in one pass and leaves
 * the parts in public pointers, which are null until then. The widgets created here are children
 * of the dialog, which deletes them. setupUi neither connects the buttons nor starts the strip;
 * that is left to the code that uses the form.
 */
#pragma once
#include "NoticeFormParts.h"
#include "ResourceNames.h"
#include "ViewInSettingSpeaker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the teacher's speaker check.
class Ui_DialogRemoteCheckSpeaker
{
public:
    QVBoxLayout* rootLayout = nullptr;
    QHBoxLayout* titleLayout = nullptr;
    QWidget* widget1 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    ViewInSettingSpeaker* label_speaker = nullptr;
    QHBoxLayout* buttonsLayout = nullptr;
    QPushButton* btn_cancel = nullptr;
    QPushButton* btn_ok = nullptr;

    void setupUi(QDialog* dialog)
    {
        using namespace ResourceNames;
        dialog->setObjectName(QStringLiteral("DialogRemoteCheckSpeaker"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(620, 390);

        rootLayout = addNoticeRootLayout(dialog);
        // The title row goes into rootLayout, so that layout has to exist first; the returned
        // pointers are only copied into the members.
        const NoticeTitleRow title = addNoticeTitleRow(
            dialog, rootLayout, IconTip, QStringLiteral("Test"), "label_2", QStringLiteral("检测"), "label_3");
        titleLayout = title.layout;
        widget1 = title.icon;
        label_2 = title.title;
        label_3 = title.subtitle;

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 40);
        verticalLayout->setSpacing(24);
        // This stretch and the equal one below the strip share the spare height, which keeps
        // question and strip centred between title and buttons.
        verticalLayout->addStretch(1);
        label = new QLabel(QStringLiteral("请问您是否听得到声音?"), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("font:bold 14px; color:#8F596876;"));
        verticalLayout->addWidget(label, 0, Qt::AlignHCenter);
        label_speaker = new ViewInSettingSpeaker(dialog);
        label_speaker->setObjectName(QStringLiteral("label_speaker"));
        // At width 300 ViewInSettingSpeaker::columns gets a spacing of (298 - 98) / 50 = 4, so the
        // dots fall evenly at x = 5, 11, 17 and so on up to 293.
        label_speaker->setFixedSize(300, 80);
        label_speaker->setFrameShape(QFrame::Box);
        label_speaker->setFrameShadow(QFrame::Plain);
        label_speaker->setLineWidth(1);
        label_speaker->setStyleSheet(QStringLiteral("QLabel{border: 1px solid rgb(192,192,192);border-radius: 4px;}"));
        verticalLayout->addWidget(label_speaker, 0, Qt::AlignHCenter);
        verticalLayout->addStretch(1);

        buttonsLayout = new QHBoxLayout();
        buttonsLayout->setObjectName(QStringLiteral("buttonsLayout"));
        buttonsLayout->setSpacing(62);
        btn_cancel = new QPushButton(QStringLiteral("否"), dialog);
        btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
        btn_ok = new QPushButton(QStringLiteral("是"), dialog);
        btn_ok->setObjectName(QStringLiteral("btn_ok"));
        // %1 is the normal picture and %2 the pressed one, so one template serves both buttons.
        const QString style = QStringLiteral("QPushButton {font: 18px;color:#FFFFFF; border-image: url(%1);"
                                             "padding-bottom: 4px;}\nQPushButton:pressed {border-image: url(%2);}");
        btn_cancel->setStyleSheet(style.arg(DlgBtnCancel, DlgBtnCancelPressed));
        btn_ok->setStyleSheet(style.arg(DlgBtnConfirm, DlgBtnConfirmPressed));
        buttonsLayout->addStretch();
        // The list order is the order on screen, so btn_cancel stands left. The pair takes 120 +
        // 62 + 120 = 302 pixels and is centred by the stretches around it.
        for (QPushButton* button : { btn_cancel, btn_ok }) {
            button->setFixedSize(120, 40);
            buttonsLayout->addWidget(button);
        }
        buttonsLayout->addStretch();
        verticalLayout->addLayout(buttonsLayout);
        rootLayout->addLayout(verticalLayout, 1);
    }
};
