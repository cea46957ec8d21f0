/*
 * Builds the fixed-size notice dialog: a heading, a wrapped text area and one centred button,
 * stacked in a single column. setupUi creates the widgets as children of the dialog, which then
 * owns them. The notice text, the button's look and its click handling are left to the code that
 * uses the form.
 */
#pragma once
#include "CustomPopWindowBtn.h"

#include <QDialog>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the urgent-mode notice.
class Ui_DialogUrgentMode
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    // A read-only QLabel in spite of its name.
    QLabel* textEdit = nullptr;
    CustomPopWindowBtn* btn_enterClassroom = nullptr;

    // Call once per dialog, before using the pointers above, which are null until then.
    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogUrgentMode"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(718, 545);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // The side margins leave 718 - 2 * 91 = 536 pixels, exactly the text's width. From top to
        // bottom 545 - 75 - 100 = 370 remain, the sum of the items' heights 40 + 21 + 232 + 27 +
        // 50, so a change to one number needs another to give way.
        verticalLayout->setContentsMargins(91, 75, 91, 100);
        label = new QLabel(QStringLiteral("提示"), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedHeight(40);
        label->setStyleSheet(QStringLiteral("font-size:28px;\nfont-weight:600;\ncolor:rgba(83,36,179,1);"));
        verticalLayout->addWidget(label, 0, Qt::AlignHCenter);
        verticalLayout->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Fixed));
        textEdit = new QLabel(dialog);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setFixedSize(536, 232);
        textEdit->setStyleSheet(
            QStringLiteral("font-size:22px;\nfont-weight:400;\ncolor:rgba(111,102,128,1);\nline-height:26px;"));
        textEdit->setWordWrap(true);
        // The note comes from the server: plain text only.
        textEdit->setTextFormat(Qt::PlainText);
        verticalLayout->addWidget(textEdit);
        verticalLayout->addItem(new QSpacerItem(20, 27, QSizePolicy::Minimum, QSizePolicy::Fixed));
        btn_enterClassroom = new CustomPopWindowBtn(dialog);
        btn_enterClassroom->setObjectName(QStringLiteral("btn_enterClassroom"));
        btn_enterClassroom->setFixedSize(200, 50);
        btn_enterClassroom->setFlat(true);
        verticalLayout->addWidget(btn_enterClassroom, 0, Qt::AlignHCenter);
    }
};
