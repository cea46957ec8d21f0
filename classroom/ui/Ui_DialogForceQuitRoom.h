/*
 * Builds a notice of fixed size: a title row from the shared notice helpers, two message lines and
 * a close button. The members are null until setupUi has run, and nothing is connected here, so
 * the button needs its handler from the code that uses the form.
 */
#pragma once
#include "NoticeFormParts.h"
#include "ResourceNames.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the forced-quit notice.
class Ui_DialogForceQuitRoom
{
public:
    QVBoxLayout* rootLayout = nullptr;
    QHBoxLayout* titleLayout = nullptr;
    QWidget* widget1 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_first = nullptr;
    QLabel* label_second = nullptr;
    QPushButton* btnClose = nullptr;

    void setupUi(QDialog* dialog)
    {
        using namespace ResourceNames;
        dialog->setObjectName(QStringLiteral("DialogForceQuitRoom"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(528, 264);

        rootLayout = addNoticeRootLayout(dialog);
        const NoticeTitleRow title = addNoticeTitleRow(dialog, rootLayout, MessageBoxBroadcast,
            QStringLiteral("Notice"), "label_3", QStringLiteral("提示"), "label_4");
        // The helper returns the parts of the row it built; the members merely point at them, so
        // they can be reached like the form's other widgets.
        titleLayout = title.layout;
        widget1 = title.icon;
        label_3 = title.title;
        label_4 = title.subtitle;

        // Created without a parent; addLayout at the end hands it to the root layout.
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 30);
        verticalLayout->setSpacing(4);
        // With the equal stretch after the lines, this centres them in the room above the button:
        // 60 spare pixels become 30 above and 30 below.
        verticalLayout->addStretch(1);
        // Both lines start with placeholder words, to be replaced before the notice is shown.
        label_first = new QLabel(QStringLiteral("第一行"), dialog);
        label_first->setObjectName(QStringLiteral("label_first"));
        label_second = new QLabel(QStringLiteral("第二行"), dialog);
        label_second->setObjectName(QStringLiteral("label_second"));
        for (QLabel* line : { label_first, label_second }) {
            line->setStyleSheet(QStringLiteral("font: 18px; color:#596876;margin-left:57px;"));
            verticalLayout->addWidget(line);
        }
        verticalLayout->addStretch(1);
        btnClose = new QPushButton(QStringLiteral("关闭"), dialog);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        btnClose->setFixedSize(140, 40);
        // The bottom padding lifts the caption slightly above the middle of the picture.
        btnClose->setStyleSheet(QStringLiteral("QPushButton {font: 17px;color:#FFFFFF; border-image: url(%1);"
                                               "padding-bottom: 4px;}\nQPushButton:pressed {border-image: url(%2);}")
                                    .arg(DlgBtnConfirm, DlgBtnConfirmPressed));
        verticalLayout->addWidget(btnClose, 0, Qt::AlignHCenter);
        rootLayout->addLayout(verticalLayout, 1);
    }
};
