/*
 * Builds a narrow column: a ticker as heading, a scroll area between two thin lines and the cancel
 * button. The members are null until setupUi has run; from then on the dialog owns the widgets
 * through Qt's parent links. The scroll area's content widget starts empty and without a layout.
 */
#pragma once
#include "ClassHelpSendedTextTicker.h"
#include "DialogHelpBase.h"

#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the sent help list.
class Ui_ClassHelpSended
{
public:
    QVBoxLayout* verticaLayout = nullptr;
    ClassHelpSendedTextTicker* label = nullptr;
    QWidget* widget_3 = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents_6 = nullptr;
    QWidget* widget = nullptr;
    QPushButton* pushButtonCancelHelp = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("ClassHelpSended"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->resize(180, 425);
        dialog->setMinimumWidth(180);
        dialog->setMaximumWidth(180);
        // A plain widget refuses keyboard focus by default; this lets the dialog take it by Tab
        // and by click.
        dialog->setFocusPolicy(Qt::StrongFocus);
        dialog->setStyleSheet(QString());

        verticaLayout = new QVBoxLayout(dialog);
        verticaLayout->setObjectName(QStringLiteral("verticaLayout"));
        verticaLayout->setSpacing(0);
        verticaLayout->setContentsMargins(4, 10, 4, 19);

        label = new ClassHelpSendedTextTicker(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        label->setFixedHeight(42);
        // The widget hands out its font read-only, so the weight is changed on a copy and the copy
        // is set.
        QFont font = label->font();
        font.setWeight(QFont::Normal);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("font:14px;color:rgba(254, 218, 102, 1);margin:10px,0px,10px,0px;"));
        label->setAlignment(Qt::AlignCenter);
        verticaLayout->addWidget(label);

        widget_3 = new QWidget(dialog);
        widget_3->setObjectName(QStringLiteral("widget_3"));
        // An empty widget one pixel high, with only a background colour, serves as the separator
        // line.
        widget_3->setFixedHeight(1);
        widget_3->setStyleSheet(QStringLiteral("background-color: #6A54A5;"));
        verticaLayout->addWidget(widget_3);

        scrollArea = new QScrollArea(dialog);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setLineWidth(1);
        // Makes the content widget follow the size of the visible area; otherwise it would keep
        // its own size and not fill the width.
        scrollArea->setWidgetResizable(true);
        // Needs no parent here, because setWidget hands it over to the scroll area.
        scrollAreaWidgetContents_6 = new QWidget();
        scrollAreaWidgetContents_6->setObjectName(QStringLiteral("scrollAreaWidgetContents_6"));
        scrollArea->setWidget(scrollAreaWidgetContents_6);
        // The only part without a fixed height, so it takes the rest. At 425 pixels, the margins
        // (29), heading (42), two lines (2), gap (14) and button (40) use 127 and leave 298 for
        // the list.
        verticaLayout->addWidget(scrollArea);

        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setFixedHeight(1);
        widget->setAutoFillBackground(false);
        widget->setStyleSheet(QStringLiteral("background-color: #6A54A5;"));
        verticaLayout->addWidget(widget);

        verticaLayout->addItem(new QSpacerItem(20, 14, QSizePolicy::Minimum, QSizePolicy::Fixed));

        pushButtonCancelHelp = new QPushButton(QStringLiteral("取消求助"), dialog);
        pushButtonCancelHelp->setObjectName(QStringLiteral("pushButtonCancelHelp"));
        pushButtonCancelHelp->setFixedSize(140, 40);
        QFont buttonFont = pushButtonCancelHelp->font();
        buttonFont.setWeight(QFont::Normal);
        pushButtonCancelHelp->setFont(buttonFont);
        pushButtonCancelHelp->setCursor(Qt::PointingHandCursor);
        pushButtonCancelHelp->setStyleSheet(DialogHelpBase::helpButtonStyleSheet());
        DialogHelpBase::keepFocusOnBubble(pushButtonCancelHelp);
        verticaLayout->addWidget(pushButtonCancelHelp, 0, Qt::AlignHCenter);
    }
};
