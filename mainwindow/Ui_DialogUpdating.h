/*
 * Builds the widget tree of a fixed 530 x 265 dialog: a caption row on top, a progress block below
 * it and a cancel button at the bottom. setupUi() creates it from the outside in, because a child
 * takes its container as parent in its constructor, and ownership ends at the dialog. The form
 * holds no logic: whoever calls setupUi() connects the button and feeds the bar and the two size
 * and time labels through the public pointers. Those pointers are null until setupUi() has run.
 */
#pragma once
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the download progress dialog.
class Ui_DialogUpdating
{
public:
    QVBoxLayout* rootLayout = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* caption = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QWidget* verticalWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    // Frame behind the bar; its layout margins decide how much of the frame stays visible around
    // progressBar.
    QFrame* progressBar_Bk = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QProgressBar* progressBar = nullptr;
    QWidget* horizontalWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* lblDownSize = nullptr;
    QLabel* lblDownLeft = nullptr;
    QPushButton* btnUpdatingCancel = nullptr;

    // Meant to run once per dialog: a widget takes just one layout, and a second run would
    // overwrite the pointers to the first set of widgets.
    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogUpdating"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(530, 265);

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        // Margins only at the top and right leave widget an area of 515 x 250, flush with the
        // dialog's left and bottom edges.
        rootLayout->setContentsMargins(0, 15, 15, 0);
        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout_2 = new QVBoxLayout(widget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        // Inside the 515 x 250 panel this leaves 467 x 198 for the caption, the progress block and
        // the button.
        verticalLayout_2->setContentsMargins(24, 22, 24, 30);

        caption = new QWidget(widget);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setFixedHeight(30);
        horizontalLayout = new QHBoxLayout(caption);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        label_2 = new QLabel(caption);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setFixedSize(24, 23);
        label_3 = new QLabel(QStringLiteral("Notice"), caption);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setFixedWidth(64);
        label_3->setStyleSheet(QStringLiteral("font-size:20px;font-weight:550;color:#596876;"));
        label_4 = new QLabel(QStringLiteral("提示"), caption);
        label_4->setObjectName(QStringLiteral("label_4"));
        label_4->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;color:#AAB1B9;"));
        horizontalLayout->addWidget(label_2);
        horizontalLayout->addSpacing(13);
        horizontalLayout->addWidget(label_3);
        // Bottom alignment sets the smaller 14px text at the foot of the row instead of centring
        // it beside the 20px title.
        horizontalLayout->addWidget(label_4, 0, Qt::AlignBottom);
        // Takes up the spare width, so the icon and both titles stay packed at the left.
        horizontalLayout->addStretch();
        verticalLayout_2->addWidget(caption);
        // Absorbs the spare height between caption and progress block, which keeps the block and
        // the button at the bottom of the panel.
        verticalLayout_2->addStretch();

        verticalWidget = new QWidget(widget);
        verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
        verticalLayout = new QVBoxLayout(verticalWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(10);
        // The side margins cut 467 down to 383 px, just enough for the 377 px frame below;
        // widening either margin by more than 6 px would squeeze it.
        verticalLayout->setContentsMargins(41, 0, 43, 0);
        label = new QLabel(QStringLiteral("正在更新"), verticalWidget);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedHeight(18);
        label->setStyleSheet(QStringLiteral("font-size:18px;font-weight:500;color:#596876;"));
        progressBar_Bk = new QFrame(verticalWidget);
        progressBar_Bk->setObjectName(QStringLiteral("progressBar_Bk"));
        progressBar_Bk->setFixedSize(377, 20);
        horizontalLayout_3 = new QHBoxLayout(progressBar_Bk);
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        // Leaves the bar 365 x 14 inside the 377 x 20 frame.
        horizontalLayout_3->setContentsMargins(6, 3, 6, 3);
        progressBar = new QProgressBar(progressBar_Bk);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setTextVisible(false);
        // The bar counts in percent, so a caller has to scale its byte counts first: 30 of 120 MB
        // is a value of 25.
        progressBar->setRange(0, 100);
        horizontalLayout_3->addWidget(progressBar);
        horizontalWidget = new QWidget(verticalWidget);
        horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
        horizontalLayout_2 = new QHBoxLayout(horizontalWidget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(4, 0, 4, 0);
        // Start texts for both labels, shown until a caller replaces them with real figures.
        lblDownSize = new QLabel(QStringLiteral("0M / 0M"), horizontalWidget);
        lblDownSize->setObjectName(QStringLiteral("lblDownSize"));
        lblDownSize->setFixedHeight(18);
        lblDownLeft = new QLabel(QStringLiteral("大约还需要 00:00"), horizontalWidget);
        lblDownLeft->setObjectName(QStringLiteral("lblDownLeft"));
        lblDownLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* text : { lblDownSize, lblDownLeft })
            text->setStyleSheet(QStringLiteral("font-size:12px;color:#B7BFC5;"));
        horizontalLayout_2->addWidget(lblDownSize);
        // Only this label has a stretch factor, so it takes the spare width, and its right
        // alignment then puts the text at the row's right end.
        horizontalLayout_2->addWidget(lblDownLeft, 2);
        verticalLayout->addWidget(label);
        verticalLayout->addWidget(progressBar_Bk);
        verticalLayout->addWidget(horizontalWidget);
        verticalLayout_2->addWidget(verticalWidget);
        verticalLayout_2->addSpacing(16);

        btnUpdatingCancel = new QPushButton(QStringLiteral("取消更新"), widget);
        btnUpdatingCancel->setObjectName(QStringLiteral("btnUpdatingCancel"));
        btnUpdatingCancel->setFixedSize(140, 40);
        btnUpdatingCancel->setCursor(Qt::PointingHandCursor);
        btnUpdatingCancel->setStyleSheet(
            QStringLiteral("QPushButton{font-size:18px;font-weight:400;color:#FFFFFF;border:none;}"));
        // The alignment flag centres the 140 px button in the 467 px column, about 163 px from
        // either side.
        verticalLayout_2->addWidget(btnUpdatingCancel, 0, Qt::AlignHCenter);

        rootLayout->addWidget(widget);
    }
};
