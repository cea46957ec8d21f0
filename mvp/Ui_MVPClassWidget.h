/*
 * Lays out the class list screen: a header with back, switch-child, notice and refresh buttons
 * around a centred title, and below it a row with a page stack between two small holders. setupUi
 * creates everything as children of the screen, using the private helpers for the repeated parts,
 * and ends with retranslateUi for the texts. The stack and both holders start empty, and no button
 * is connected here; the code that owns the screen does both.
 */
#pragma once
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

// Form of the emergency class list: the header row and the card row with its page holders.
class Ui_MVPClassWidget
{
public:
    // Null until setupUi has run; afterwards the screen owns the objects and these are plain
    // references to them.
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* pushButton_back = nullptr;
    QPushButton* pushButton_switchChild = nullptr;
    QLabel* label_title = nullptr;
    QPushButton* pushButton_notice = nullptr;
    QPushButton* pushButton_refresh = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QWidget* prePageWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* nextPageWidget = nullptr;

    void setupUi(QWidget* screen)
    {
        screen->setObjectName(QStringLiteral("MVPClassWidget"));
        screen->resize(1161, 590);
        verticalLayout = new QVBoxLayout(screen);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        // The fixed widths balance so that the title sits in the middle of the screen: 20 + 80 +
        // 76 + 130 = 306 to its left and 162 + 53 + 17 + 53 + 21 = 306 to its right. Changing one
        // side moves the title unless the other side follows.
        auto* header = row();
        header->addSpacing(20);
        auto* backColumn = new QVBoxLayout();
        backColumn->setSpacing(0);
        pushButton_back = button(screen, "pushButton_back", QSize(80, 80), "back");
        backColumn->addWidget(pushButton_back);
        // Space below the button lifts it slightly against the rest of the header.
        backColumn->addSpacing(3);
        header->addLayout(backColumn);
        header->addSpacing(76);
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        column->setContentsMargins(0, 8, 0, 0);
        auto* row1 = row();
        auto* switchColumn = new QVBoxLayout();
        switchColumn->setSpacing(0);
        switchColumn->addSpacing(5);
        pushButton_switchChild = button(screen, "pushButton_switchChild", QSize(130, 46), "switchChild");
        switchColumn->addWidget(pushButton_switchChild);
        row1->addLayout(switchColumn);
        row1->addStretch();
        label_title = new QLabel(screen);
        label_title->setObjectName(QStringLiteral("label_title"));
        label_title->setFixedSize(145, 48);
        label_title->setStyleSheet(QStringLiteral("font-size:34px;font-weight:500;color:#FFFFFF;"));
        row1->addWidget(label_title);
        row1->addStretch();
        // Makes up for the left side being wider outside this row; see the sum at the header.
        row1->addSpacing(162);
        pushButton_notice = button(screen, "pushButton_notice", QSize(53, 53), "notice");
        row1->addWidget(pushButton_notice);
        row1->addSpacing(17);
        pushButton_refresh = button(screen, "pushButton_refresh", QSize(53, 53), "refresh");
        row1->addWidget(pushButton_refresh);
        column->addLayout(row1);
        // The captions stand under the notice and refresh buttons by spacing alone. Two 16 px
        // characters are about 32 wide, so label is centred about 26 from the right edge, under a
        // button centred at 26.5, and label_2 about 96, under one at 96.5. Longer texts or another
        // font size need new spacings.
        auto* row2 = row();
        row2->addStretch();
        label_2 = caption(screen, "label_2");
        row2->addWidget(label_2);
        row2->addSpacing(38);
        label = caption(screen, "label");
        row2->addWidget(label);
        row2->addSpacing(10);
        column->addLayout(row2);
        header->addLayout(column);
        header->addSpacing(21);
        verticalLayout->addLayout(header);

        // This spacer and its twin below the cards share the spare height equally, which keeps the
        // cards centred in what the header and the bottom 40 pixels leave. The 162 is a preferred
        // height, and they can shrink below it.
        verticalLayout->addItem(new QSpacerItem(20, 162, QSizePolicy::Minimum, QSizePolicy::Expanding));
        auto* cards = row();
        cards->addSpacing(20);
        // The holder's fixed size reserves room for a paging control, so the stack's width does
        // not depend on what is put inside.
        prePageWidget = holder(screen, "prePageWidget");
        cards->addWidget(prePageWidget, 0, Qt::AlignVCenter);
        cards->addStretch();
        stackedWidget = new QStackedWidget(screen);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        // The pages never hold the screen wider than it is: its width picks how many cards a page shows.
        stackedWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The stretch of 1000 against 0 for the spacers beside it gives the stack all the free
        // width: 1161 - 20 - 70 - 70 - 20 = 981 at the initial size.
        cards->addWidget(stackedWidget, 1000);
        cards->addStretch();
        nextPageWidget = holder(screen, "nextPageWidget");
        cards->addWidget(nextPageWidget, 0, Qt::AlignVCenter);
        cards->addSpacing(20);
        verticalLayout->addLayout(cards);
        verticalLayout->addItem(new QSpacerItem(20, 162, QSizePolicy::Minimum, QSizePolicy::Expanding));
        verticalLayout->addSpacing(40);

        retranslateUi();
    }

    // Sets just the three visible texts; the buttons show pictures and have none. It needs the
    // labels, so it must not run before setupUi has created them.
    void retranslateUi()
    {
        label_title->setText(QStringLiteral("紧急上课"));
        label_2->setText(QStringLiteral("公告"));
        label->setText(QStringLiteral("刷新"));
    }

    // The look of a button from its three border images in the emergency picture folder.
    static QString looks(const char* stem)
    {
        // The stem "back" gives back_normal.png, back_hover.png and back_click.png in that folder,
        // so a new button needs all three pictures under these endings.
        const QString base = QStringLiteral(":/new/icon/image/MVP/") + QLatin1String(stem);
        // One arg() call replaces all three %1 marks.
        return QStringLiteral("QPushButton{border-image:url(%1_normal.png);border:none;}"
                              "QPushButton:hover{border-image:url(%1_hover.png);}"
                              "QPushButton:pressed{border-image:url(%1_click.png);}")
            .arg(base);
    }

private:
    // The layout has no parent yet, so the caller must add it to another layout, which then takes
    // ownership. Spacing is zeroed because the style's default would upset the header's widths.
    static QHBoxLayout* row()
    {
        auto* l = new QHBoxLayout();
        l->setSpacing(0);
        return l;
    }
    // The name becomes the object name and the stem picks the pictures; both are read as Latin-1.
    static QPushButton* button(QWidget* parent, const char* name, QSize size, const char* stem)
    {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(size);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(looks(stem));
        return b;
    }
    static QLabel* caption(QWidget* parent, const char* name)
    {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setStyleSheet(QStringLiteral("font-size:16px;font-weight:400;color:#FFFFFF;"));
        return l;
    }
    // An empty fixed-size widget for the screen's owner to fill.
    static QWidget* holder(QWidget* parent, const char* name)
    {
        auto* w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        w->setFixedSize(70, 84);
        return w;
    }
};
