/*
 * Builds the classroom screen as a grid whose middle cell holds one column: a bar with the leave
 * button, stars and tool buttons, a title row, and a main area with the slide stack and two video
 * stacks. setupUi creates the widgets, has retranslateUi fill in the texts and then picks the
 * start pages. retranslateUi can run again later, but not before setupUi, since it uses the
 * members without a null check. Widgets belong to their Qt parents and spacers to their layouts,
 * so this object frees nothing.
 */
#pragma once
#include "ClassVideoWidget.h"
#include "CustomNoPPTWidget.h"
#include "CustomPPTWidget.h"
#include "HelpInfoWidget.h"
#include "LocalCameraDefaultWidget.h"
#include "ProjectDemoWidget.h"
#include "ResourceNames.h"
#include "WidgetMainArea.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

// Form of the classroom screen.
class Ui_ClassRoom
{
public:
    QGridLayout* rootLayout = nullptr;
    QSpacerItem* verticalSpacerBottom = nullptr;
    QSpacerItem* horizontalSpacerLeft = nullptr;
    QWidget* contentWidget = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QWidget* topHorizontalWidget = nullptr;
    QHBoxLayout* topHorizontalLayout = nullptr;
    QPushButton* btnLeaveRoom = nullptr;
    QSpacerItem* horizontalSpacerBack = nullptr;
    QSpacerItem* horizontalSpacerBeforeStars = nullptr;
    QWidget* starRootWidget = nullptr;
    QHBoxLayout* hLayoutStar = nullptr;
    QWidget* star1 = nullptr;
    QWidget* star2 = nullptr;
    QWidget* star3 = nullptr;
    QWidget* star4 = nullptr;
    QWidget* star5 = nullptr;
    QSpacerItem* horizontalSpacerAfterStars = nullptr;
    QWidget* gridWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QPushButton* pushButtonTheme = nullptr;
    QLabel* label_2 = nullptr;
    QSpacerItem* horizontalSpacer_1 = nullptr;
    QPushButton* pushButtonSwitch = nullptr;
    QLabel* label = nullptr;
    QLabel* labelHelp = nullptr;
    QLabel* labelRefresh = nullptr;
    QSpacerItem* horizontalSpacer_3 = nullptr;
    QPushButton* pushButtonHelp = nullptr;
    QPushButton* pushButtonRefresh = nullptr;
    QSpacerItem* horizontalSpacer_5 = nullptr;
    QSpacerItem* horizontalSpacer_1b = nullptr;
    QSpacerItem* verticalSpacerTop = nullptr;
    QWidget* titleHorizontalWidget = nullptr;
    QHBoxLayout* titleHorizontalLayout = nullptr;
    QSpacerItem* horizontalSpacerTitle = nullptr;
    QLabel* labelClass = nullptr;
    QSpacerItem* horizontalSpacerClass = nullptr;
    QLabel* labelLevel = nullptr;
    QLabel* labelUnit = nullptr;
    QSpacerItem* horizontalSpacerHelpInfo = nullptr;
    HelpInfoWidget* helpInfoWidget = nullptr;
    QSpacerItem* verticalSpacerTitle = nullptr;
    WidgetMainArea* widgetMainArea = nullptr;
    QStackedWidget* stackedPPTWidget = nullptr;
    CustomPPTWidget* PPTWidget = nullptr;
    ProjectDemoWidget* PPTProjectDemo = nullptr;
    CustomNoPPTWidget* noPPTWidget = nullptr;
    QStackedWidget* stackedWidgetRemoteVideo = nullptr;
    LocalCameraDefaultWidget* remoteDefault = nullptr;
    ClassVideoWidget* remoteOpengl = nullptr;
    QStackedWidget* stackedWidgetLocalVideo = nullptr;
    LocalCameraDefaultWidget* localDefault = nullptr;
    ClassVideoWidget* localOpengl = nullptr;
    QSpacerItem* horizontalSpacerRight = nullptr;
    QSpacerItem* verticalSpacerRootTop = nullptr;

    void setupUi(QFrame* ClassRoom)
    {
        using namespace ResourceNames;
        // A name given beforehand is kept. The background rule below is bound to the name
        // ClassRoom, so it applies only to a frame that bears this name.
        if (ClassRoom->objectName().isEmpty())
            ClassRoom->setObjectName(QStringLiteral("ClassRoom"));
        ClassRoom->resize(1149, 560);
        // Lets the frame receive mouse moves while no button is held. The setting counts for this
        // widget alone; its children do not inherit it.
        ClassRoom->setMouseTracking(true);
        ClassRoom->setStyleSheet(QStringLiteral("#ClassRoom {border-image: url(%1);}").arg(ClassroomBackground));

        // Only rows 0, 4 and 9 and columns 0 to 2 are used. The empty rows take no height, as the
        // spacing is 0, so only the order of the row numbers matters. The spacers around the
        // middle cell take up the spare room and keep the content away from the edges.
        rootLayout = new QGridLayout(ClassRoom);
        rootLayout->setSpacing(0);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setContentsMargins(10, 20, 10, 30);
        // MinimumExpanding does not shrink below its 10 pixels, so with the bottom margin of 30
        // the content stays at least 40 above the frame's lower edge. The top spacer starts from 0
        // and leaves just the margin of 20.
        verticalSpacerBottom = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
        rootLayout->addItem(verticalSpacerBottom, 9, 1, 1, 1);
        horizontalSpacerLeft = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        rootLayout->addItem(horizontalSpacerLeft, 4, 0, 1, 1);

        contentWidget = new QWidget(ClassRoom);
        contentWidget->setObjectName(QStringLiteral("contentWidget"));
        // This explicit minimum takes the place of the one the inner layout would work out. The
        // side spacers can shrink to nothing, so the narrowest frame that still fits the content
        // is 1000 + 10 + 10 = 1020 pixels wide.
        contentWidget->setMinimumSize(QSize(1000, 400));
        contentLayout = new QVBoxLayout(contentWidget);
        contentLayout->setSpacing(0);
        contentLayout->setObjectName(QStringLiteral("contentLayout"));
        contentLayout->setContentsMargins(0, 0, 0, 0);

        topHorizontalWidget = new QWidget(contentWidget);
        topHorizontalWidget->setObjectName(QStringLiteral("topHorizontalWidget"));
        topHorizontalWidget->setMinimumSize(QSize(0, 62));
        // 16777215 is Qt's value for no upper limit: the width stays free, while equal minimum and
        // maximum heights pin the bar at 62 pixels.
        topHorizontalWidget->setMaximumSize(QSize(16777215, 62));
        topHorizontalLayout = new QHBoxLayout(topHorizontalWidget);
        topHorizontalLayout->setSpacing(0);
        topHorizontalLayout->setObjectName(QStringLiteral("topHorizontalLayout"));
        topHorizontalLayout->setContentsMargins(0, 0, 0, 0);
        btnLeaveRoom = new QPushButton(topHorizontalWidget);
        btnLeaveRoom->setObjectName(QStringLiteral("btnLeaveRoom"));
        btnLeaveRoom->setMinimumSize(QSize(50, 50));
        btnLeaveRoom->setMaximumSize(QSize(50, 50));
        btnLeaveRoom->setCursor(QCursor(Qt::PointingHandCursor));
        // Hover and pressed share the second picture, which is why %2 stands twice and two
        // arguments fill three places.
        btnLeaveRoom->setStyleSheet(QStringLiteral("QPushButton {border-image: url(%1);}\n"
                                                   "QPushButton:hover {border-image: url(%2);}\n"
                                                   "QPushButton:pressed {border-image: url(%2);}")
                                        .arg(ButtonBack, ButtonBackPressed));
        topHorizontalLayout->addWidget(btnLeaveRoom);
        horizontalSpacerBack = new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        topHorizontalLayout->addItem(horizontalSpacerBack);
        // This spacer and the one after the stars both expand, so the stars float between the
        // leave button and the tool buttons instead of sticking to either.
        horizontalSpacerBeforeStars = new QSpacerItem(200, 5, QSizePolicy::Expanding, QSizePolicy::Minimum);
        topHorizontalLayout->addItem(horizontalSpacerBeforeStars);

        starRootWidget = new QWidget(topHorizontalWidget);
        starRootWidget->setObjectName(QStringLiteral("starRootWidget"));
        // The width is the exact sum of the row: five stars of 40 and four gaps of 20 make 200 +
        // 80 = 280. Another star, or another size or spacing, needs a new sum here.
        starRootWidget->setMinimumSize(QSize(280, 38));
        starRootWidget->setMaximumSize(QSize(280, 38));
        hLayoutStar = new QHBoxLayout(starRootWidget);
        hLayoutStar->setSpacing(20);
        hLayoutStar->setObjectName(QStringLiteral("hLayoutStar"));
        hLayoutStar->setContentsMargins(0, 0, 0, 0);
        // Holds the addresses of the members, so the loop can store each new widget in its own
        // field. The order must follow the names: at i = 0 the widget is called star1 and lands in
        // star1, at i = 4 it is star5. A sixth star needs an entry here, a higher loop limit and a
        // wider row.
        QWidget** stars[] = { &star1, &star2, &star3, &star4, &star5 };
        for (int i = 0; i < 5; ++i) {
            QWidget* star = new QWidget(starRootWidget);
            star->setObjectName(QStringLiteral("star%1").arg(i + 1));
            star->setMinimumSize(QSize(40, 38));
            star->setMaximumSize(QSize(40, 38));
            // The form starts with the first star lit and the other four grey.
            star->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(i == 0 ? StarLight : StarGrey));
            hLayoutStar->addWidget(star);
            *stars[i] = star;
        }
        topHorizontalLayout->addWidget(starRootWidget);
        horizontalSpacerAfterStars = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        topHorizontalLayout->addItem(horizontalSpacerAfterStars);

        gridWidget = new QWidget(topHorizontalWidget);
        gridWidget->setObjectName(QStringLiteral("gridWidget"));
        // Row 0 holds the buttons and row 1 their captions, so a button and its caption must share
        // a column: 0 for theme, 2 for switch, 4 for refresh and 8 for help. Spacers sit in
        // columns 1, 3 and 5; columns 6 and 7 stay empty.
        gridLayout = new QGridLayout(gridWidget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(3);
        gridLayout->setVerticalSpacing(6);
        // A margin of -1 leaves that side to the widget style's default, so left and right may
        // differ between platforms while top and bottom are fixed.
        gridLayout->setContentsMargins(-1, 5, -1, 0);
        pushButtonTheme = toolButton(gridWidget, "pushButtonTheme", ButtonTheme);
        pushButtonTheme->setFlat(true);
        gridLayout->addWidget(pushButtonTheme, 0, 0, 1, 1);
        // Captions are created without text; retranslateUi fills them in at the end of the setup.
        label_2 = caption(gridWidget, "label_2", "\nfont-size:12px;\nfont-weight:400;\ncolor:rgba(255,255,255,1);");
        label_2->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(label_2, 1, 0, 1, 1);
        horizontalSpacer_1 = new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_1, 0, 1, 1, 1);
        pushButtonSwitch = toolButton(gridWidget, "pushButtonSwitch", ButtonSwitch);
        gridLayout->addWidget(pushButtonSwitch, 0, 2, 1, 1, Qt::AlignHCenter);
        label = caption(gridWidget, "label", "\nfont-size:12px;\nfont-weight:400;\ncolor:rgba(255,255,255,1);");
        label->setMinimumSize(QSize(40, 17));
        label->setMaximumSize(QSize(40, 17));
        gridLayout->addWidget(label, 1, 2, 1, 1);
        labelHelp = caption(gridWidget, "labelHelp", "font-size:12px;\nfont-weight:400;\ncolor:rgba(255,255,255,1);");
        labelHelp->setMinimumSize(QSize(26, 17));
        labelHelp->setMaximumSize(QSize(26, 17));
        labelHelp->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(labelHelp, 1, 8, 1, 1, Qt::AlignHCenter);
        labelRefresh
            = caption(gridWidget, "labelRefresh", "\nfont-size:12px;\nfont-weight:400;\ncolor:rgba(255,255,255,1);");
        labelRefresh->setMinimumSize(QSize(44, 17));
        labelRefresh->setMaximumSize(QSize(44, 17));
        labelRefresh->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(labelRefresh, 1, 4, 1, 1, Qt::AlignHCenter);
        horizontalSpacer_3 = new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_3, 0, 3, 1, 1);
        pushButtonHelp = toolButton(gridWidget, "pushButtonHelp", ButtonFireman);
        gridLayout->addWidget(pushButtonHelp, 0, 8, 1, 1);
        pushButtonRefresh = toolButton(gridWidget, "pushButtonRefresh", ButtonRefresh);
        pushButtonRefresh->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed));
        gridLayout->addWidget(pushButtonRefresh, 0, 4, 1, 1);
        horizontalSpacer_5 = new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_5, 0, 5, 1, 1);
        // Lies in the same cell as horizontalSpacer_1. A grid column is as wide as its widest
        // item, not the sum of them, so the gap stays at 5 pixels.
        horizontalSpacer_1b = new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_1b, 0, 1, 1, 1);
        topHorizontalLayout->addWidget(gridWidget);
        contentLayout->addWidget(topHorizontalWidget);

        verticalSpacerTop = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
        contentLayout->addItem(verticalSpacerTop);

        titleHorizontalWidget = new QWidget(contentWidget);
        titleHorizontalWidget->setObjectName(QStringLiteral("titleHorizontalWidget"));
        titleHorizontalWidget->setMinimumSize(QSize(0, 38));
        titleHorizontalWidget->setMaximumSize(QSize(16777215, 38));
        titleHorizontalLayout = new QHBoxLayout(titleHorizontalWidget);
        titleHorizontalLayout->setSpacing(0);
        titleHorizontalLayout->setObjectName(QStringLiteral("titleHorizontalLayout"));
        titleHorizontalLayout->setContentsMargins(0, 0, -1, 0);
        horizontalSpacerTitle = new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        titleHorizontalLayout->addItem(horizontalSpacerTitle);
        labelClass = new QLabel(titleHorizontalWidget);
        labelClass->setObjectName(QStringLiteral("labelClass"));
        QFont classFont = labelClass->font();
        classFont.setWeight(QFont::Normal);
        classFont.setItalic(false);
        labelClass->setFont(classFont);
        labelClass->setLayoutDirection(Qt::LeftToRight);
        labelClass->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
        titleHorizontalLayout->addWidget(labelClass);
        horizontalSpacerClass = new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        titleHorizontalLayout->addItem(horizontalSpacerClass);
        labelLevel = new QLabel(titleHorizontalWidget);
        labelLevel->setObjectName(QStringLiteral("labelLevel"));
        labelLevel->setStyleSheet(QStringLiteral("color:rgba(255, 255, 255, 0.5);  padding-top:4px;"));
        labelLevel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        titleHorizontalLayout->addWidget(labelLevel);
        labelUnit = new QLabel(titleHorizontalWidget);
        labelUnit->setObjectName(QStringLiteral("labelUnit"));
        labelUnit->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.5);padding-top:4px;"));
        labelUnit->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        titleHorizontalLayout->addWidget(labelUnit);
        // By default a QLabel guesses the format and renders text that looks like HTML as rich
        // text. With the format fixed, a title such as <b>A</b> shows up as exactly these
        // characters. A new label for lesson data belongs in this list.
        for (QLabel* title : { labelClass, labelLevel, labelUnit })
            title->setTextFormat(Qt::PlainText); // lesson texts are service data
        // Takes up the spare width, so the lesson texts stay at the left and the help info is
        // pushed to the right end.
        horizontalSpacerHelpInfo = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        titleHorizontalLayout->addItem(horizontalSpacerHelpInfo);
        helpInfoWidget = new HelpInfoWidget(titleHorizontalWidget);
        helpInfoWidget->setObjectName(QStringLiteral("helpInfoWidget"));
        helpInfoWidget->setMinimumSize(QSize(0, 38));
        helpInfoWidget->setMaximumSize(QSize(16777215, 38));
        titleHorizontalLayout->addWidget(helpInfoWidget);
        contentLayout->addWidget(titleHorizontalWidget);

        verticalSpacerTitle = new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed);
        contentLayout->addItem(verticalSpacerTitle);

        // The three stacks inside get plain rectangles here, not a layout, so whoever resizes the
        // main area has to move them too. The starting rectangles leave the slides ending at x =
        // -1 + 541 = 540, 20 pixels before the videos at 560; the remote video ends at y = 191, 19
        // above the local one at 210.
        widgetMainArea = new WidgetMainArea(contentWidget);
        widgetMainArea->setObjectName(QStringLiteral("widgetMainArea"));
        widgetMainArea->setMinimumSize(QSize(0, 200));
        stackedPPTWidget = new QStackedWidget(widgetMainArea);
        stackedPPTWidget->setObjectName(QStringLiteral("stackedPPTWidget"));
        stackedPPTWidget->setGeometry(QRect(-1, -10, 541, 411));
        // Pages are made without a parent because addWidget gives them to the stack. The order of
        // adding sets the page index: 0 for PPTWidget, 1 for PPTProjectDemo, 2 for noPPTWidget.
        // Inserting a page earlier shifts the numbers used with setCurrentIndex.
        PPTWidget = new CustomPPTWidget();
        PPTWidget->setObjectName(QStringLiteral("PPTWidget"));
        stackedPPTWidget->addWidget(PPTWidget);
        PPTProjectDemo = new ProjectDemoWidget();
        PPTProjectDemo->setObjectName(QStringLiteral("PPTProjectDemo"));
        stackedPPTWidget->addWidget(PPTProjectDemo);
        noPPTWidget = new CustomNoPPTWidget();
        noPPTWidget->setObjectName(QStringLiteral("noPPTWidget"));
        stackedPPTWidget->addWidget(noPPTWidget);
        stackedWidgetRemoteVideo = new QStackedWidget(widgetMainArea);
        stackedWidgetRemoteVideo->setObjectName(QStringLiteral("stackedWidgetRemoteVideo"));
        stackedWidgetRemoteVideo->setGeometry(QRect(560, 0, 231, 191));
        // Both video stacks are filled in the same order, the default page at 0 and the video page
        // at 1, so an index means the same in either.
        remoteDefault = new LocalCameraDefaultWidget();
        remoteDefault->setObjectName(QStringLiteral("remoteDefault"));
        stackedWidgetRemoteVideo->addWidget(remoteDefault);
        remoteOpengl = new ClassVideoWidget();
        remoteOpengl->setObjectName(QStringLiteral("remoteOpengl"));
        stackedWidgetRemoteVideo->addWidget(remoteOpengl);
        stackedWidgetLocalVideo = new QStackedWidget(widgetMainArea);
        stackedWidgetLocalVideo->setObjectName(QStringLiteral("stackedWidgetLocalVideo"));
        stackedWidgetLocalVideo->setGeometry(QRect(560, 210, 231, 171));
        localDefault = new LocalCameraDefaultWidget();
        localDefault->setObjectName(QStringLiteral("localDefault"));
        stackedWidgetLocalVideo->addWidget(localDefault);
        localOpengl = new ClassVideoWidget();
        localOpengl->setObjectName(QStringLiteral("localOpengl"));
        stackedWidgetLocalVideo->addWidget(localOpengl);
        contentLayout->addWidget(widgetMainArea);

        rootLayout->addWidget(contentWidget, 4, 1, 1, 1);
        horizontalSpacerRight = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        rootLayout->addItem(horizontalSpacerRight, 4, 2, 1, 1);
        verticalSpacerRootTop = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        rootLayout->addItem(verticalSpacerRootTop, 0, 1, 1, 1);

        // Has to wait until the labels and buttons exist, as it writes to them directly.
        retranslateUi(ClassRoom);
        // Without this the stack would show its first page, PPTWidget; index 2 is noPPTWidget. The
        // video stacks start on their default pages.
        stackedPPTWidget->setCurrentIndex(2);
        stackedWidgetRemoteVideo->setCurrentIndex(0);
        stackedWidgetLocalVideo->setCurrentIndex(0);
    }

    void retranslateUi(QFrame* ClassRoom)
    {
        ClassRoom->setWindowTitle(tr("Form"));
        // The tool buttons show only the picture from their style sheet, so their text is kept
        // empty.
        pushButtonTheme->setText(QString());
        label_2->setText(tr("Theme"));
        pushButtonSwitch->setText(QString());
        label->setText(tr("Switch"));
        labelHelp->setText(tr("Help"));
        pushButtonHelp->setText(QString());
        pushButtonRefresh->setText(QString());
        labelRefresh->setText(tr("Refresh"));
        // These three are placeholders for lesson data. Running this method again, for instance
        // after a language change, overwrites whatever the labels show by then, so the real texts
        // must be set anew afterwards.
        labelClass->setText(tr("Lesson"));
        labelLevel->setText(tr("Level"));
        labelUnit->setText(tr("Unit"));
    }

private:
    // This class is no QObject and so has no translation method of its own. Texts are looked up
    // under the context ClassRoom, which the translation files must use as well; a text with no
    // translation comes back unchanged.
    static QString tr(const char* text) { return QCoreApplication::translate("ClassRoom", text); }

    // Makes a 40 by 40 button whose picture is stretched over its whole area by border-image. Name
    // and image path are read as Latin-1, so other characters in them would come out wrong. The
    // style rule has no selector and would therefore also reach any child widget put into the
    // button. The caller places the button in a layout.
    static QPushButton* toolButton(QWidget* parent, const char* name, const char* image)
    {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(QSize(40, 40));
        button->setMaximumSize(QSize(40, 40));
        button->setCursor(QCursor(Qt::PointingHandCursor));
        button->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(QLatin1String(image)));
        return button;
    }

    // The style text goes to the label as it stands; line breaks in it, such as the leading one
    // some callers pass, mean nothing in a style sheet.
    static QLabel* caption(QWidget* parent, const char* name, const char* styleSheet)
    {
        auto* text = new QLabel(parent);
        text->setObjectName(QString::fromLatin1(name));
        text->setStyleSheet(QString::fromUtf8(styleSheet));
        return text;
    }
};
