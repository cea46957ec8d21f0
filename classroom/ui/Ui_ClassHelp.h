/*
 * Builds a narrow column: a heading, a layout for the issue entries and the send button. The
 * members are null until setupUi has run; after that the dialog owns the widgets through Qt's
 * parent links, so this object deletes nothing. The entry layout is left empty here, and whatever
 * is added to it later appears between heading and button.
 */
#pragma once
#include "DialogHelpBase.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the help issue list.
class Ui_ClassHelp
{
public:
    QVBoxLayout* rootLayout = nullptr;
    QLabel* label = nullptr;
    QVBoxLayout* helpsLayout = nullptr;
    QPushButton* pushButtonSendHelp = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("ClassHelp"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->resize(180, 502);
        // Equal limits pin the width while the height stays free; side margins of 4 leave 180 - 8
        // = 172 pixels for an entry.
        dialog->setMinimumWidth(180);
        dialog->setMaximumWidth(180);
        // The selector matches the object name set above, so rename both together; it also keeps
        // the background off the child widgets.
        dialog->setStyleSheet(QStringLiteral("#ClassHelp {background-color:#503695;}"));

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        rootLayout->setContentsMargins(4, 10, 4, 10);
        label = new QLabel(QStringLiteral("  请选择您遇到的问题："), dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedHeight(42);
        label->setStyleSheet(QStringLiteral("font:14px; color:rgba(254, 218, 102, 1);"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        rootLayout->addWidget(label);
        helpsLayout = new QVBoxLayout();
        helpsLayout->setObjectName(QStringLiteral("helpsLayout"));
        helpsLayout->setSpacing(0);
        rootLayout->addLayout(helpsLayout);
        rootLayout->addItem(new QSpacerItem(20, 14, QSizePolicy::Minimum, QSizePolicy::Fixed));
        pushButtonSendHelp = new QPushButton(QStringLiteral("发送求助"), dialog);
        pushButtonSendHelp->setObjectName(QStringLiteral("pushButtonSendHelp"));
        pushButtonSendHelp->setFixedSize(140, 40);
        pushButtonSendHelp->setCursor(Qt::PointingHandCursor);
        pushButtonSendHelp->setStyleSheet(DialogHelpBase::helpButtonStyleSheet());
        DialogHelpBase::keepFocusOnBubble(pushButtonSendHelp);
        rootLayout->addWidget(pushButtonSendHelp, 0, Qt::AlignHCenter);
    }
};
