/*
 * Builds the inside of a class card as one centred column: class name, time with a "today" mark,
 * teacher photo, teacher name and button. setupUi creates the widgets and sets sizes and text
 * styles; SchedulePage then fills in the names, the time and the button's look, and the photo once
 * it has arrived. The card's background is not part of the form: SchedulePage paints it beneath
 * these widgets.
 */
#pragma once
#include "CustomPopWindowBtn.h"
#include "CustomTeacherPhotoLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of one class card.
class Ui_SchedulePage
{
public:
    // Null until setupUi has run; the page owns the widgets from then on, the button through
    // btnWidget.
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_className = nullptr;
    QLabel* label_classTime = nullptr;
    QLabel* label = nullptr;
    CustomTeacherPhotoLabel* teacherPhoto = nullptr;
    QLabel* label_teacherName = nullptr;
    QWidget* btnWidget = nullptr;
    CustomPopWindowBtn* button = nullptr;

    void setupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("SchedulePage"));
        // SchedulePage::paintEvent sizes the background as fractions of this, so another size here
        // moves the header picture relative to the class name.
        page->setFixedSize(300, 400);
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        // This stretch and the one at the end centre the column. The fixed parts take 24 + 26 + 47
        // + 20 + 102 + 10 + 10 + 80 + 20 = 339 of the 400 pixels, leaving 61 for the two name
        // labels and the stretches.
        verticalLayout->addStretch();
        verticalLayout->addSpacing(24);

        auto* nameRow = new QHBoxLayout();
        nameRow->setSpacing(0);
        label_className = plainLabel(page, "label_className", "font-size:20px;font-weight:600;color:#FFFFFF;");
        nameRow->addStretch();
        nameRow->addWidget(label_className);
        nameRow->addStretch();
        verticalLayout->addLayout(nameRow);
        verticalLayout->addSpacing(26);

        auto* timeRow = new QHBoxLayout();
        timeRow->setSpacing(0);
        timeRow->addStretch();
        auto* timeColumn = new QVBoxLayout();
        timeColumn->setSpacing(0);
        label_classTime
            = plainLabel(page, "label_classTime", "font-size:32px;font-weight:600;color:rgba(61,204,204,1);");
        label_classTime->setFixedHeight(40);
        timeColumn->addWidget(label_classTime);
        // Space under a vertically centred text lifts it by about half that amount; this and the 5
        // below the smaller label set how the two sit beside each other.
        timeColumn->addSpacing(7);
        timeRow->addLayout(timeColumn);
        timeRow->setAlignment(timeColumn, Qt::AlignVCenter);
        auto* todayColumn = new QVBoxLayout();
        todayColumn->setSpacing(0);
        label = plainLabel(page, "label", "font-size:14px;font-weight:500;color:rgba(61,204,204,1);");
        // Fixed text, the same on every card, whatever the class time says.
        label->setText(QStringLiteral("今天"));
        todayColumn->addWidget(label);
        todayColumn->addSpacing(5);
        timeRow->addLayout(todayColumn);
        timeRow->setAlignment(todayColumn, Qt::AlignVCenter);
        timeRow->addStretch();
        verticalLayout->addLayout(timeRow);
        verticalLayout->addSpacing(20);

        teacherPhoto = new CustomTeacherPhotoLabel(page);
        teacherPhoto->setObjectName(QStringLiteral("teacherPhoto"));
        teacherPhoto->setFixedSize(102, 102);
        verticalLayout->addWidget(teacherPhoto, 0, Qt::AlignHCenter);
        verticalLayout->addSpacing(10);

        label_teacherName
            = plainLabel(page, "label_teacherName", "font-size:18px;font-weight:500;color:rgba(167,161,179,1);");
        verticalLayout->addWidget(label_teacherName, 0, Qt::AlignHCenter);
        verticalLayout->addSpacing(10);

        auto* buttonRow = new QHBoxLayout();
        buttonRow->addStretch();
        // The holder is larger than the button so the card's layout stays put when the button
        // changes size: the hover look of an open class asks for 210 by 52, within these 230 by
        // 80.
        btnWidget = new QWidget(page);
        btnWidget->setObjectName(QStringLiteral("btnWidget"));
        btnWidget->setFixedSize(230, 80);
        // Set on the holder, so the hand also shows around the button, and over the button too
        // unless that sets a cursor of its own.
        btnWidget->setCursor(Qt::PointingHandCursor);
        auto* btnLayout = new QHBoxLayout(btnWidget);
        button = new CustomPopWindowBtn(btnWidget);
        button->setObjectName(QStringLiteral("button"));
        button->setFlat(true);
        button->setFixedSize(200, 50);
        btnLayout->addWidget(button, 0, Qt::AlignCenter);
        buttonRow->addWidget(btnWidget);
        buttonRow->addStretch();
        verticalLayout->addLayout(buttonRow);
        verticalLayout->addSpacing(20);
        verticalLayout->addStretch();
    }

private:
    // Names come from the server: shown as plain text only.
    static QLabel* plainLabel(QWidget* parent, const char* name, const char* style)
    {
        // Created with its parent, so the caller need not delete it; the caller still has to add
        // it to a layout.
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(QLatin1String(style));
        return l;
    }
};
