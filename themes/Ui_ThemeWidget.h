/*
 * Builds the bare frame of the skin picker on a widget that the caller hands in. setupUi() hangs
 * three columns on that widget from left to right and leaves the places for categories, previews,
 * page numbers and paging as named widgets without content. The pointers are null until it has
 * run. Widgets and layouts then belong to the passed widget through Qt's parent tree, so the form
 * deletes nothing and its pointers must not be used once that widget is gone.
 */
#pragma once
#include "ResourceNames.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the skin picker: a column with the previous-page place, a column with the category row, the preview
// area and the page numbers, and a column with the close button and the next-page place.
class Ui_ThemeWidget
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QWidget* PrePageWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* CategoryWidget = nullptr;
    QWidget* PreThemeWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* widgetPageNumber = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QPushButton* btn_close = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QWidget* NextPageWidget = nullptr;

    void setupUi(QWidget* ThemeWidget)
    {
        // A widget that already has a name keeps it, so style rules and lookups by that name still
        // find it.
        if (ThemeWidget->objectName().isEmpty())
            ThemeWidget->setObjectName(QStringLiteral("ThemeWidget"));
        ThemeWidget->resize(813, 596);
        // Drops whatever sheet was set on the widget before, so a caller's own style has to be
        // applied after setupUi().
        ThemeWidget->setStyleSheet(QString());

        // Passing the widget as parent installs this as its layout. A widget takes only one
        // layout, so setupUi() runs once per widget.
        horizontalLayout = new QHBoxLayout(ThemeWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

        // Inner layouts start without a parent; addLayout() later hands them to the outer one,
        // which then owns them.
        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        // 68 pixels match the 20 pixel gap plus the 48 pixel close button at the top of the right
        // column, which keeps both paging places at about the same height.
        verticalLayout_3->addItem(new QSpacerItem(20, 68, QSizePolicy::Minimum, QSizePolicy::Fixed));
        // Shares the spare height with the equal spacer below the row. In 596 pixels, margins
        // aside, that is (596 - 68 - 40) / 2 = 244 above and below.
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        // 20 + 40 + 20 makes this column at least 80 pixels wide; the right one uses the same
        // numbers, so the middle column stays centred.
        horizontalLayout_4->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        PrePageWidget = pagingPlace(ThemeWidget, "PrePageWidget");
        horizontalLayout_4->addWidget(PrePageWidget);
        horizontalLayout_4->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        verticalLayout_3->addLayout(horizontalLayout_4);
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout_3);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        CategoryWidget = new QWidget(ThemeWidget);
        CategoryWidget->setObjectName(QStringLiteral("CategoryWidget"));
        CategoryWidget->setMinimumHeight(150);
        CategoryWidget->setMaximumHeight(150);
        verticalLayout->addWidget(CategoryWidget);
        verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
        // An empty plain widget asks for no height and the Expanding spacer at the column's end
        // takes what is spare, so the height here comes from what is put inside.
        PreThemeWidget = new QWidget(ThemeWidget);
        PreThemeWidget->setObjectName(QStringLiteral("PreThemeWidget"));
        verticalLayout->addWidget(PreThemeWidget);
        verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        widgetPageNumber = new QWidget(ThemeWidget);
        widgetPageNumber->setObjectName(QStringLiteral("widgetPageNumber"));
        // Equal minimum and maximum fix the height alone; the width follows the content, and the
        // Expanding spacers on both sides keep it centred.
        widgetPageNumber->setMinimumHeight(40);
        widgetPageNumber->setMaximumHeight(40);
        horizontalLayout_2->addWidget(widgetPageNumber);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout);

        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
        btn_close = new QPushButton(ThemeWidget);
        btn_close->setObjectName(QStringLiteral("btn_close"));
        btn_close->setFixedSize(48, 48);
        btn_close->setCursor(Qt::PointingHandCursor);
        btn_close->setFlat(true);
        btn_close->setText(QString());
        // border-image stretches the picture over the whole 48 x 48 button, where background-image
        // would keep the picture's own size. Without text and with the flat look, nothing else is
        // drawn over it.
        btn_close->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(ResourceNames::ThemeClose));
        verticalLayout_2->addWidget(btn_close);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        NextPageWidget = pagingPlace(ThemeWidget, "NextPageWidget");
        horizontalLayout_3->addWidget(NextPageWidget);
        horizontalLayout_3->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        verticalLayout_2->addLayout(horizontalLayout_3);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout_2);
    }

private:
    // Makes a plain QWidget, which has a hand cursor but no clicked signal, so clicks have to be
    // caught by an event filter or by a child placed in it. The name is read as Latin-1.
    static QWidget* pagingPlace(QWidget* parent, const char* name)
    {
        auto* place = new QWidget(parent);
        place->setObjectName(QLatin1String(name));
        place->setFixedSize(40, 40);
        place->setCursor(Qt::PointingHandCursor);
        return place;
    }
};
