#pragma once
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

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        rootLayout->setContentsMargins(0, 15, 15, 0);

        titleLayout = new QHBoxLayout();
        titleLayout->setObjectName(QStringLiteral("titleLayout"));
        titleLayout->setContentsMargins(22, 18, 0, 0);
        titleLayout->setSpacing(6);
        widget1 = new QWidget(dialog);
        widget1->setObjectName(QStringLiteral("widget1"));
        widget1->setFixedSize(24, 24);
        widget1->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(MessageBoxBroadcast));
        label_3 = new QLabel(QStringLiteral("Notice"), dialog);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setFixedHeight(28);
        label_3->setStyleSheet(QStringLiteral("font:20px; font-weight:600;  color:#596876;"));
        label_4 = new QLabel(QStringLiteral("提示"), dialog);
        label_4->setObjectName(QStringLiteral("label_4"));
        label_4->setStyleSheet(QStringLiteral("font:bold 14px; color:#8c596876;"));
        titleLayout->addWidget(widget1);
        titleLayout->addWidget(label_3);
        titleLayout->addWidget(label_4);
        titleLayout->addStretch();
        rootLayout->addLayout(titleLayout);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 30);
        verticalLayout->setSpacing(4);
        verticalLayout->addStretch(1);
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
        btnClose->setStyleSheet(QStringLiteral("QPushButton {font: 17px;color:#FFFFFF; border-image: url(%1);"
                                               "padding-bottom: 4px;}\nQPushButton:pressed {border-image: url(%2);}")
                                    .arg(DlgBtnConfirm, DlgBtnConfirmPressed));
        verticalLayout->addWidget(btnClose, 0, Qt::AlignHCenter);
        rootLayout->addLayout(verticalLayout, 1);
    }
};
