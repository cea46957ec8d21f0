/*
 * Builds the widget tree of a fixed-size frameless-looking notice dialog: a header row, a centred
 * message and one image button, stacked in a vertical layout. The owner calls setupUi once from
 * the dialog and afterwards works through the public pointers, for instance to replace the text of
 * tips. The widgets are children of the dialog and are deleted with it, so the pointers must not
 * be used after that.
 */
#pragma once
#include "ResourceNames.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the countdown notice.
class Ui_DialogThemeMessageBox
{
public:
    // Null until setupUi has run.
    QVBoxLayout* rootLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* title2 = nullptr;
    QLabel* tips = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* btn = nullptr;

    void setupUi(QDialog* dialog)
    {
        using namespace ResourceNames;
        dialog->setObjectName(QStringLiteral("DialogThemeMessageBox"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(514, 250);

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setContentsMargins(0, 0, 0, 0);
        rootLayout->setSpacing(0);

        // Created without a parent; addLayout below hands it to rootLayout.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(22, 18, 0, 0);
        horizontalLayout->setSpacing(6);
        icon = new QLabel(dialog);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setFixedSize(24, 24);
        icon->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(ThemeTipIcon));
        title = new QLabel(QStringLiteral("Notice"), dialog);
        title->setObjectName(QStringLiteral("title"));
        title->setFixedSize(66, 30);
        title->setStyleSheet(QStringLiteral("font: 20px; font-weight:550; color:#596876;"));
        title2 = new QLabel(QStringLiteral("提示"), dialog);
        title2->setObjectName(QStringLiteral("title2"));
        title2->setFixedSize(33, 27);
        title2->setStyleSheet(QStringLiteral("font: 14px; color:#8E9AA5;"));
        horizontalLayout->addWidget(icon);
        horizontalLayout->addWidget(title);
        // The label is 27 high in a 30 high row, so bottom alignment puts it 3 pixels lower,
        // nearer the base of the larger title.
        horizontalLayout->addWidget(title2, 0, Qt::AlignBottom);
        horizontalLayout->addStretch();
        rootLayout->addLayout(horizontalLayout);
        rootLayout->addStretch(1);

        tips = new QLabel(QStringLiteral("文字"), dialog);
        tips->setObjectName(QStringLiteral("tips"));
        tips->setStyleSheet(QStringLiteral("font-size:18px;\nfont-weight:400;\ncolor:rgba(89,104,118,1);"));
        tips->setAlignment(Qt::AlignCenter);
        // With this alignment the label keeps its own width instead of filling the row. The equal
        // stretches above and below centre it in what the 48 pixel header and the 70 pixel button
        // area leave of the 250, which is 132.
        rootLayout->addWidget(tips, 0, Qt::AlignHCenter);
        rootLayout->addStretch(1);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        btn = new QPushButton(dialog);
        btn->setObjectName(QStringLiteral("btn"));
        btn->setFixedSize(140, 40);
        btn->setStyleSheet(QStringLiteral("QPushButton {border-image: url(%1);}\nQPushButton:hover {border-image: "
                                          "url(%2);}")
                               .arg(HelpButton, HelpButtonHover));
        horizontalLayout_2->addStretch();
        horizontalLayout_2->addWidget(btn);
        horizontalLayout_2->addStretch();
        rootLayout->addLayout(horizontalLayout_2);
        rootLayout->addSpacing(30);
    }
};
