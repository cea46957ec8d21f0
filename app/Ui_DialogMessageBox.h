/*
 * Builds the widget tree of a general message box: a title row with an icon, two centred text
 * lines and two image-backed buttons. The setup method creates the widgets, sets initial texts and
 * takes the picture paths from ResourceNames. The public pointers let the dialog's own code change
 * the texts and connect the buttons, as no signal is connected here.
 */
#pragma once
#include "ResourceNames.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the two-button message box.
class Ui_DialogMessageBox
{
public:
    // The pointers stay null until setupUi has run and do not own their widgets; deleting the
    // dialog deletes the whole tree and leaves them dangling.
    QHBoxLayout* rootLayout = nullptr;
    QFrame* horizontalFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* verticalWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* horizontalWidget = nullptr;
    QHBoxLayout* hLayoutTitle = nullptr;
    QWidget* ico = nullptr;
    QLabel* mainTitle = nullptr;
    QLabel* secondTitle = nullptr;
    QLabel* label_first = nullptr;
    QLabel* label_second = nullptr;
    QWidget* verticalWidget_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* btn_left = nullptr;
    QPushButton* btn_right = nullptr;

    // Call it once, on a dialog without a layout, and before any access through the pointers.
    // Texts set on the widgets belong after this call, since it creates them anew with the initial
    // ones.
    void setupUi(QDialog* dialog)
    {
        using namespace ResourceNames;
        dialog->setObjectName(QStringLiteral("DialogMessageBox"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->resize(540, 250);
        // The height is pinned to 250, while the width may vary between 514 and 540.
        dialog->setMinimumSize(514, 250);
        dialog->setMaximumSize(540, 250);

        rootLayout = new QHBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        horizontalFrame = new QFrame(dialog);
        horizontalFrame->setObjectName(QStringLiteral("horizontalFrame"));
        horizontalLayout = new QHBoxLayout(horizontalFrame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // The bottom margin of 30 holds the buttons above the frame's edge; the layouts inside add
        // no bottom margin of their own.
        horizontalLayout->setContentsMargins(0, 0, 0, 30);
        verticalWidget = new QWidget(horizontalFrame);
        verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
        verticalLayout = new QVBoxLayout(verticalWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(4);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        horizontalWidget = new QWidget(verticalWidget);
        horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
        hLayoutTitle = new QHBoxLayout(horizontalWidget);
        hLayoutTitle->setObjectName(QStringLiteral("hLayoutTitle"));
        hLayoutTitle->setContentsMargins(22, 18, 0, 0);
        hLayoutTitle->setSpacing(6);
        ico = new QWidget(horizontalWidget);
        ico->setObjectName(QStringLiteral("ico"));
        // A border-image is stretched to the widget's size, so this size decides how large the
        // icon appears.
        ico->setFixedSize(24, 24);
        ico->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(MessageBoxQuestion));
        mainTitle = new QLabel(QStringLiteral("Help"), horizontalWidget);
        mainTitle->setObjectName(QStringLiteral("mainTitle"));
        mainTitle->setFixedHeight(30);
        mainTitle->setStyleSheet(QStringLiteral("font:20px; font-weight:600; color:#596876;"));
        secondTitle = new QLabel(QStringLiteral("求助"), horizontalWidget);
        secondTitle->setObjectName(QStringLiteral("secondTitle"));
        // Qt reads eight hex digits as alpha first: 8f is 143 of 255, so the main title's colour
        // is drawn at about 56 percent opacity.
        secondTitle->setStyleSheet(QStringLiteral("font:13px; font-weight:500; color:#8f596876;"));
        hLayoutTitle->addWidget(ico);
        hLayoutTitle->addWidget(mainTitle);
        hLayoutTitle->addWidget(secondTitle);
        hLayoutTitle->addStretch();
        verticalLayout->addWidget(horizontalWidget);
        // Together with the equal stretch after the text lines, this keeps the lines centred
        // vertically between title and buttons.
        verticalLayout->addStretch(1);

        // The texts read "first line" and "second line" and are what the user sees unless the
        // labels are given others.
        label_first = new QLabel(QStringLiteral("第一行"), verticalWidget);
        label_first->setObjectName(QStringLiteral("label_first"));
        label_second = new QLabel(QStringLiteral("第二行"), verticalWidget);
        label_second->setObjectName(QStringLiteral("label_second"));
        for (QLabel* line : { label_first, label_second }) {
            line->setStyleSheet(QStringLiteral("font: 18px; color:#596876;"));
            line->setAlignment(Qt::AlignCenter);
            // With a horizontal alignment the label keeps its preferred width rather than filling
            // the row, so each line is centred by its own length. Word wrap is not turned on, so a
            // long text needs its own line break or must be split over the two labels.
            verticalLayout->addWidget(line, 0, Qt::AlignHCenter);
        }
        verticalLayout->addStretch(1);

        verticalWidget_2 = new QWidget(verticalWidget);
        verticalWidget_2->setObjectName(QStringLiteral("verticalWidget_2"));
        horizontalLayout_2 = new QHBoxLayout(verticalWidget_2);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        // The pair takes 120 + 62 + 120 = 302 pixels; the stretches at both ends split the rest,
        // which is 119 on each side at a width of 540.
        horizontalLayout_2->setSpacing(62);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        btn_left = new QPushButton(QStringLiteral("取消"), verticalWidget_2);
        btn_left->setObjectName(QStringLiteral("btn_left"));
        btn_right = new QPushButton(QStringLiteral("确认"), verticalWidget_2);
        btn_right->setObjectName(QStringLiteral("btn_right"));
        // A template for both buttons: %1 is the normal picture and %2 the pressed one. The
        // pressed rule replaces only the picture, so font, colour and padding carry over from the
        // first rule.
        const QString style = QStringLiteral("QPushButton {font: 18px;color:#FFFFFF; border-image: url(%1);"
                                             "padding-bottom: 4px;}\nQPushButton:pressed {border-image: url(%2);}");
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // first path cannot be taken for a marker.
        btn_left->setStyleSheet(style.arg(DlgBtnCancel, DlgBtnCancelPressed));
        btn_right->setStyleSheet(style.arg(DlgBtnConfirm, DlgBtnConfirmPressed));
        horizontalLayout_2->addStretch();
        // The order in this list is the order on screen, cancel to the left of confirm.
        for (QPushButton* button : { btn_left, btn_right }) {
            button->setFixedSize(120, 40);
            horizontalLayout_2->addWidget(button);
        }
        horizontalLayout_2->addStretch();
        verticalLayout->addWidget(verticalWidget_2);

        horizontalLayout->addWidget(verticalWidget);
        rootLayout->addWidget(horizontalFrame);
    }
};
