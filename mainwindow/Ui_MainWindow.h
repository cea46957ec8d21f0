/*
 * Builds the main window's central widget: a 30 px caption bar over a stacked widget that takes
 * the remaining height. The bar is filled from left to right, and an expanding spacer after the
 * title splits it into a left group with navigation and title and a right group with the tool
 * buttons. setupUi() has to create caption before it calls navigationButton(), which parents its
 * buttons to that member. Two nested layouts at the ends of the bar are left empty for system
 * buttons, and the stack starts without pages, so the owner fills both. The style helpers only
 * assemble strings and keep no state.
 */
#pragma once
#include "CustomMvpPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Ui {

// Form of the main window: the caption bar above the stack of sub-views.
class MainWindow
{
public:
    QWidget* centralWidget = nullptr;
    QVBoxLayout* rootLayout = nullptr;
    QWidget* caption = nullptr;
    QHBoxLayout* hFrameCaption = nullptr;
    // Empty after setupUi(); it comes first in the bar, so buttons added to it appear at the far
    // left. winSysBtns is its counterpart at the far right.
    QHBoxLayout* macSysBtns = nullptr;
    QPushButton* btnPrew = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnRefresh = nullptr;
    QLabel* lblCaption = nullptr;
    // Owned by the caption layout; a spacer item is not a QObject and has no parent of its own.
    QSpacerItem* captionSpacer = nullptr;
    QWidget* enterMvpBtnWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CustomMvpPushButton* btn_mvp_enter = nullptr;
    QPushButton* btnEyeProtection = nullptr;
    QPushButton* pushButtonClearCache = nullptr;
    QPushButton* btn_setting = nullptr;
    QHBoxLayout* winSysBtns = nullptr;
    QStackedWidget* subViewStackedWidget = nullptr;

    void setupUi(QMainWindow* window)
    {
        // A name the owner has already given is kept, so style sheet selectors and lookups that
        // use it go on matching.
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("MainWindow"));
        window->resize(1004, 631);
        window->setMinimumSize(800, 600);
        window->setWindowTitle(QStringLiteral("MainWindow"));

        centralWidget = new QWidget(window);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        centralWidget->setMouseTracking(false);
        centralWidget->setFocusPolicy(Qt::NoFocus);
        // A declaration without a selector also applies to the child widgets, so this drops the
        // focus outline throughout the window's content.
        centralWidget->setStyleSheet(QStringLiteral("outline: none;"));
        rootLayout = new QVBoxLayout(centralWidget);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        rootLayout->setContentsMargins(0, 0, 0, 0);

        caption = new QWidget(centralWidget);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setAttribute(Qt::WA_StyledBackground);
        caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        caption->setFixedHeight(30);
        // The bar stays 30 px high: Qt uses the base size only together with a size increment, and
        // none is set here.
        caption->setBaseSize(0, 35);
        // Child widgets without a cursor of their own inherit this one, so the navigation buttons
        // and the title show the hand as well.
        caption->setCursor(Qt::PointingHandCursor);
        // The #caption selector keeps the white background on the bar itself; without it the
        // children would be painted white too.
        caption->setStyleSheet(QStringLiteral("#caption {background-color: rgb(255, 255, 255);}"));
        hFrameCaption = new QHBoxLayout(caption);
        hFrameCaption->setObjectName(QStringLiteral("hFrameCaption"));
        hFrameCaption->setSpacing(20);
        hFrameCaption->setContentsMargins(15, 0, 16, 0);
        hFrameCaption->setSizeConstraint(QLayout::SetNoConstraint);

        macSysBtns = new QHBoxLayout();
        macSysBtns->setObjectName(QStringLiteral("macSysBtns"));
        macSysBtns->setSpacing(8);
        macSysBtns->setSizeConstraint(QLayout::SetMinimumSize);
        hFrameCaption->addLayout(macSysBtns);

        btnPrew = navigationButton(QStringLiteral("btnPrew"));
        btnPrew->setStyleSheet(QStringLiteral("border-image: url(:/imgs/btn_prew);"));
        btnNext = navigationButton(QStringLiteral("btnNext"));
        btnRefresh = navigationButton(QStringLiteral("btnRefresh"));
        hFrameCaption->addWidget(btnPrew);
        hFrameCaption->addWidget(btnNext);
        hFrameCaption->addWidget(btnRefresh);

        lblCaption = new QLabel(caption);
        lblCaption->setObjectName(QStringLiteral("lblCaption"));
        lblCaption->setStyleSheet(QStringLiteral("font: 17px;color:#212121; font-weight:500;"));
        lblCaption->setAlignment(Qt::AlignCenter);
        // Without text interaction the label leaves mouse presses unhandled, so a press on the
        // title passes on to the caption.
        lblCaption->setTextInteractionFlags(Qt::NoTextInteraction);
        hFrameCaption->addWidget(lblCaption);
        // At least 40 px wide and growing with the window, it pushes the items added after it to
        // the right edge.
        captionSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        hFrameCaption->addItem(captionSpacer);

        enterMvpBtnWidget = new QWidget(caption);
        enterMvpBtnWidget->setObjectName(QStringLiteral("enterMvpBtnWidget"));
        enterMvpBtnWidget->setFixedSize(108, 24);
        horizontalLayout = new QHBoxLayout(enterMvpBtnWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        btn_mvp_enter = new CustomMvpPushButton(enterMvpBtnWidget);
        btn_mvp_enter->setObjectName(QStringLiteral("btn_mvp_enter"));
        // Same size as its holder, whose layout has no margins, so the button fills it exactly;
        // change both sizes together.
        btn_mvp_enter->setFixedSize(108, 24);
        btn_mvp_enter->setText(QStringLiteral(" 紧急上课入口 "));
        btn_mvp_enter->setCursor(Qt::PointingHandCursor);
        btn_mvp_enter->setFlat(true);
        btn_mvp_enter->setStyleSheet(mvpButtonStyle());
        horizontalLayout->addWidget(btn_mvp_enter);
        hFrameCaption->addWidget(enterMvpBtnWidget);
        // The spacer adds 10 px to the layout's own spacing of 20, so the gap to the next button
        // is 30 px.
        hFrameCaption->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

        btnEyeProtection = new QPushButton(caption);
        btnEyeProtection->setObjectName(QStringLiteral("btnEyeProtection"));
        btnEyeProtection->setFixedSize(24, 24);
        btnEyeProtection->setFlat(true);
        // The base path is joined with a state name and the extension, so the idle picture becomes
        // :/new/icon/image/EyeProtection/btn_eye_normal.png.
        btnEyeProtection->setStyleSheet(imageButtonStyle(QStringLiteral(":/new/icon/image/EyeProtection/btn_eye_"),
            QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("click")));
        hFrameCaption->addWidget(btnEyeProtection);
        hFrameCaption->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

        pushButtonClearCache = new QPushButton(QStringLiteral("清理缓存"), caption);
        pushButtonClearCache->setObjectName(QStringLiteral("pushButtonClearCache"));
        pushButtonClearCache->setFlat(true);
        pushButtonClearCache->setCursor(Qt::PointingHandCursor);
        // No fixed size is set on this button, so its width follows the text and font; the style
        // must therefore be kept in step with the space in the bar.
        pushButtonClearCache->setStyleSheet(mvpButtonStyle());
        hFrameCaption->addWidget(pushButtonClearCache);

        btn_setting = new QPushButton(caption);
        btn_setting->setObjectName(QStringLiteral("btn_setting"));
        btn_setting->setFixedSize(24, 24);
        btn_setting->setFlat(true);
        btn_setting->setStyleSheet(imageButtonStyle(QStringLiteral(":/new/icon/image/setting/setting_"),
            QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("click")));
        hFrameCaption->addWidget(btn_setting);
        hFrameCaption->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

        winSysBtns = new QHBoxLayout();
        winSysBtns->setObjectName(QStringLiteral("winSysBtns"));
        winSysBtns->setSpacing(20);
        hFrameCaption->addLayout(winSysBtns);
        rootLayout->addWidget(caption);

        subViewStackedWidget = new QStackedWidget(centralWidget);
        subViewStackedWidget->setObjectName(QStringLiteral("subViewStackedWidget"));
        // The id selector confines the colour to the stack; pages placed in it do not inherit the
        // rule.
        subViewStackedWidget->setStyleSheet(
            QStringLiteral("#subViewStackedWidget { background-color: rgb(67, 55, 152);}"));
        // The stack is the only item with a stretch factor: at the initial height of 631 it gets
        // 601 px, as long as the window has no menu or status bar.
        rootLayout->addWidget(subViewStackedWidget, 1);

        // The window takes ownership of centralWidget here and would delete a central widget set
        // earlier.
        window->setCentralWidget(centralWidget);
    }

private:
    // Needs caption to exist already; the button is not placed in a layout, which is left to the
    // caller.
    QPushButton* navigationButton(const QString& name)
    {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setFixedSize(24, 24);
        return button;
    }

    static QString mvpButtonStyle()
    {
        return QStringLiteral("font-size:16px;\nfont-weight:400;\ncolor:rgba(135,135,135,1);\nborder:none;");
    }

    // Returns one rule per button state. The pressed rule has to follow the hover rule, because
    // both match while the mouse holds the button down and the later one wins.
    static QString imageButtonStyle(
        const QString& base, const QString& normal, const QString& hover, const QString& pressed)
    {
        // The four-argument arg() replaces all markers in a single pass, so %1 is filled in all
        // three rules and a percent sign inside a path is not taken for a marker.
        return QStringLiteral("QPushButton{border-image: url(%1%2.png);}"
                              "QPushButton:hover{border-image: url(%1%3.png);}"
                              "QPushButton:pressed{border-image: url(%1%4.png);}")
            .arg(base, normal, hover, pressed);
    }
};

} // namespace Ui
