/*
 * Builds the widgets of the fixed-size update prompt: a title row, two version lines with a hint
 * below them, and a row with the later and update buttons. setupUi creates everything in one pass
 * from top to bottom and leaves the pointers in public fields for the dialog to use. The widgets
 * belong to the dialog through Qt's parent chain, so this class deletes nothing. It connects no
 * signals and leaves the version lines empty; both are up to its user.
 */
#pragma once
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the update prompt.
class Ui_DialogUpdate
{
public:
    // The fields are null until setupUi has run, so nothing may be reached through them before
    // that.
    QVBoxLayout* rootLayout = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* caption = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QWidget* horizontalWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblVersion2 = nullptr;
    QLabel* label_6 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* btnLater = nullptr;
    // Owned by horizontalLayout_2 once added. A spacer is no widget and cannot be hidden; to
    // change the gap, call changeSize and then invalidate the layout.
    QSpacerItem* horizontalSpacer_2 = nullptr; // the gap after btnUpdate
    QPushButton* btnUpdate = nullptr;

    // Meant for one call on a dialog that has no layout yet: Qt refuses a second layout on the
    // same widget, and the fields would then point to the newer objects.
    void setupUi(QDialog* dialog)
    {
        // Object names are what findChild and "#name" style sheet selectors look for, so renaming
        // one can break a lookup without a compile error.
        dialog->setObjectName(QStringLiteral("DialogUpdate"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setFixedSize(530, 265);

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        // The margins are left, top, right, bottom: the strips of 15 at the top and right leave
        // widget 515 x 250 of the dialog's 530 x 265.
        rootLayout->setContentsMargins(0, 15, 15, 0);
        widget = new QWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // With 24 on both sides the rows are 515 - 48 = 467 wide.
        verticalLayout->setContentsMargins(24, 22, 24, 0);

        caption = new QWidget(widget);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setFixedHeight(30);
        horizontalLayout = new QHBoxLayout(caption);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(caption);
        label->setObjectName(QStringLiteral("label"));
        // Gets neither text nor picture here, yet the fixed size keeps its place in the title row.
        label->setFixedSize(24, 23);
        label_2 = new QLabel(QStringLiteral("Notice"), caption);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setFixedWidth(64);
        label_2->setStyleSheet(QStringLiteral("font-size:20px;font-weight:550;color:#596876;"));
        label_3 = new QLabel(QStringLiteral("提示"), caption);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;color:#AAB1B9;"));
        horizontalLayout->addWidget(label);
        horizontalLayout->addSpacing(13);
        horizontalLayout->addWidget(label_2);
        // Aligned to the bottom of the 30 high caption, so the smaller text sits low beside the
        // larger title and is not centred on it.
        horizontalLayout->addWidget(label_3, 0, Qt::AlignBottom);
        // Takes the spare width at the right end, which keeps the title texts together on the
        // left.
        horizontalLayout->addStretch();
        verticalLayout->addWidget(caption);
        verticalLayout->addSpacing(17);

        horizontalWidget = new QWidget(widget);
        horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
        // Narrower than the 467 wide row, so centring it leaves 45 on each side; the 355 wide hint
        // fits inside.
        horizontalWidget->setFixedWidth(377);
        verticalLayout_2 = new QVBoxLayout(horizontalWidget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        lblVersion = new QLabel(horizontalWidget);
        lblVersion->setObjectName(QStringLiteral("lblVersion"));
        lblVersion2 = new QLabel(horizontalWidget);
        lblVersion2->setObjectName(QStringLiteral("lblVersion2"));
        for (QLabel* text : { lblVersion, lblVersion2 })
            text->setStyleSheet(QStringLiteral("font-size:18px;font-weight:450;color:#596876;"));
        label_6
            = new QLabel(QStringLiteral("温馨提示：建议不要在上课前更新，更新过程恐影响宝贝上课。"), horizontalWidget);
        label_6->setObjectName(QStringLiteral("label_6"));
        label_6->setFixedWidth(355);
        label_6->setStyleSheet(QStringLiteral("font-size:12px;font-weight:450;color:#C3CACF;"));
        verticalLayout_2->addWidget(lblVersion);
        verticalLayout_2->addSpacing(4);
        verticalLayout_2->addWidget(lblVersion2);
        verticalLayout_2->addSpacing(16);
        verticalLayout_2->addWidget(label_6);
        verticalLayout->addWidget(horizontalWidget, 0, Qt::AlignHCenter);
        // Takes the height left over, which holds the buttons at the bottom. Caption, margins,
        // gaps and buttons use 22 + 30 + 17 + 40 + 30 = 139 of 250, so 111 remain for the texts
        // and this stretch.
        verticalLayout->addStretch();

        // Created without a parent; addLayout below hands it to verticalLayout, which then owns
        // it.
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        btnLater = new QPushButton(QStringLiteral("稍后更新"), widget);
        btnLater->setObjectName(QStringLiteral("btnLater"));
        btnUpdate = new QPushButton(QStringLiteral("立即更新"), widget);
        btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
        for (QPushButton* button : { btnLater, btnUpdate }) {
            button->setFixedSize(140, 40);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(
                QStringLiteral("QPushButton{font-size:18px;font-weight:400;color:#FFFFFF;border:none;}"));
        }
        // This stretch and horizontalSpacer_2 on the other side share the width the buttons leave:
        // 467 - (140 + 60 + 140) = 127.
        horizontalLayout_2->addStretch();
        horizontalLayout_2->addWidget(btnLater);
        horizontalLayout_2->addSpacing(60);
        horizontalLayout_2->addWidget(btnUpdate);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer_2);
        verticalLayout->addLayout(horizontalLayout_2);
        verticalLayout->addSpacing(30);

        rootLayout->addWidget(widget);
    }
};
