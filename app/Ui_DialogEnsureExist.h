/*
 * Builds the widget tree of a quit confirmation: a title row, a centred question and a cancel and
 * a confirm button side by side. The setup method fills public pointers that the dialog's own code
 * uses to reach the widgets. Neither button is connected here, so closing the dialog or quitting
 * is up to the code that uses the form.
 */
#pragma once
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the quit question.
class Ui_DialogEnsureExist
{
public:
    // Null before setupUi. Afterwards the dialog owns the objects through Qt's parent chain, and
    // the pointers are only borrowed.
    QVBoxLayout* rootLayout = nullptr;
    QWidget* verticalWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* horizontalWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_exit = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* btn_cancel = nullptr;
    QPushButton* btn_quit = nullptr;

    // Expects a dialog that has no layout yet, as Qt keeps the first one installed and refuses a
    // second.
    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogEnsureExist"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->setBaseSize(424, 115);
        // Minimum and maximum become equal, so the user cannot resize the dialog and the pixel
        // sums below hold.
        dialog->setFixedSize(514, 250);

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        // The margins at the top and right leave a panel of 514 - 15 = 499 by 250 - 15 = 235
        // pixels.
        rootLayout->setContentsMargins(0, 15, 15, 0);
        verticalWidget = new QWidget(dialog);
        verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
        verticalLayout = new QVBoxLayout(verticalWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(24, 22, 24, 0);

        horizontalWidget = new QWidget(verticalWidget);
        horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
        horizontalLayout_2 = new QHBoxLayout(horizontalWidget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        // Only the size is set here; the label stays blank until a picture is given to it.
        label_exit = new QLabel(horizontalWidget);
        label_exit->setObjectName(QStringLiteral("label_exit"));
        label_exit->setFixedSize(24, 24);
        label_3 = new QLabel(QStringLiteral("Exit"), horizontalWidget);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setStyleSheet(QStringLiteral("font:20px;color:#596876"));
        label_2 = new QLabel(QStringLiteral("退出"), horizontalWidget);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setStyleSheet(QStringLiteral("font:14px;color:#596876"));
        horizontalLayout_2->addWidget(label_exit);
        horizontalLayout_2->addWidget(label_3);
        // Bottom alignment sets the 14px word against the lower edge of the row instead of
        // centring it beside the 20px one.
        horizontalLayout_2->addWidget(label_2, 0, Qt::AlignBottom);
        horizontalLayout_2->addStretch();
        verticalLayout->addWidget(horizontalWidget);

        label = new QLabel(QStringLiteral("确定要退出应用？"), verticalWidget);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(QStringLiteral("font:18px; color:#596876"));
        label->setAlignment(Qt::AlignCenter);
        // The only item with a stretch factor, so it takes the spare height and keeps the title at
        // the top and the buttons at the bottom. The centre alignment then places the text in the
        // middle of that area.
        verticalLayout->addWidget(label, 1);

        // Created without a parent; addLayout below hands it to verticalLayout. The buttons
        // therefore name verticalWidget as their parent themselves.
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(15);
        btn_cancel = new QPushButton(QStringLiteral("取消"), verticalWidget);
        btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
        btn_quit = new QPushButton(QStringLiteral("确定"), verticalWidget);
        btn_quit->setObjectName(QStringLiteral("btn_quit"));
        // One loop gives both buttons the same size and style, so a change here affects the two
        // alike.
        for (QPushButton* button : { btn_cancel, btn_quit }) {
            button->setFixedSize(140, 40);
            button->setStyleSheet(QStringLiteral("QPushButton{font:18px;color:#FFFFFF;border:none;}"));
        }
        // Equal stretches on both sides centre the pair. The buttons take 140 + 15 + 140 = 295 of
        // the 499 - 48 = 451 pixels inside the margins, which leaves 78 on each side.
        horizontalLayout_3->addStretch();
        horizontalLayout_3->addWidget(btn_cancel);
        horizontalLayout_3->addWidget(btn_quit);
        horizontalLayout_3->addStretch();
        verticalLayout->addLayout(horizontalLayout_3);
        verticalLayout->addSpacing(32);

        rootLayout->addWidget(verticalWidget);
    }
};
