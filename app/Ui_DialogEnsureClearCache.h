/*
 * Builds the widget tree of a confirmation dialog with a caption row, a question, a smaller hint
 * and one button. The setup method creates the widgets from the outside in and stores them in
 * public pointers, through which the dialog's own code reaches them. It only lays out and styles:
 * no signal is connected here, so the button does nothing until its user connects it.
 */
#pragma once
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the one-button confirmation (clearing the cache by default).
class Ui_DialogEnsureClearCache
{
public:
    // These pointers are null until setupUi has run. Qt's parent chain below the dialog owns the
    // objects, so they must not be deleted through this form and dangle once the dialog is gone.
    QVBoxLayout* rootLayout = nullptr;
    QWidget* verticalWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* caption = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QPushButton* btn_continue = nullptr;

    // Meant to run once per dialog: a second call would find a layout already installed, and Qt
    // refuses another one.
    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("DialogEnsureClearCache"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->resize(528, 262);
        dialog->setMinimumSize(528, 262);
        dialog->setMaximumSize(528, 260);

        rootLayout = new QVBoxLayout(dialog);
        rootLayout->setObjectName(QStringLiteral("rootLayout"));
        rootLayout->setSpacing(0);
        rootLayout->setContentsMargins(0, 15, 15, 0);
        verticalWidget = new QWidget(dialog);
        verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
        verticalLayout = new QVBoxLayout(verticalWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(24, 22, 24, 0);

        caption = new QWidget(verticalWidget);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setFixedHeight(30);
        horizontalLayout = new QHBoxLayout(caption);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->setSpacing(6);
        // Gets neither text nor picture here; the fixed size only reserves its place in the
        // caption.
        label = new QLabel(caption);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedSize(24, 23);
        label_2 = new QLabel(QStringLiteral("Notice"), caption);
        label_2->setObjectName(QStringLiteral("label_2"));
        // The width is fixed, so a longer word or a larger font would be clipped.
        label_2->setFixedWidth(66);
        label_2->setStyleSheet(QStringLiteral("font: 20px; font-weight:550; color: #596876;"));
        label_3 = new QLabel(QStringLiteral("提示"), caption);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setStyleSheet(QStringLiteral("font: 14px; color: #8E9AA5;"));
        horizontalLayout->addWidget(label);
        horizontalLayout->addWidget(label_2);
        horizontalLayout->addWidget(label_3);
        horizontalLayout->addStretch();
        verticalLayout->addWidget(caption);
        // This stretch and the equal one below the hint share the spare height, which centres the
        // two text lines between caption and button.
        verticalLayout->addStretch(1);

        label_4 = new QLabel(QStringLiteral("清除缓存后，需要重新启动客户端，是否继续？"), verticalWidget);
        label_4->setObjectName(QStringLiteral("label_4"));
        // The left padding brings the text roughly under the caption's word, which starts at 24
        // (icon) + 6 (spacing) = 30 pixels.
        label_4->setStyleSheet(QStringLiteral("font:18px; color:#596876;padding:0px 0px 0px 32px;"));
        verticalLayout->addWidget(label_4);
        verticalLayout->addSpacing(10);
        // The hint says that accounts and passwords are cleared too; the form clears nothing, so
        // the wording has to match what the button's handler does.
        label_5 = new QLabel(QStringLiteral("Tips：账号、密码也会清除喔~"), verticalWidget);
        label_5->setObjectName(QStringLiteral("label_5"));
        label_5->setStyleSheet(QStringLiteral("font:14px;color:#B7BFC5;padding:0px 0px 0px 34px;"));
        verticalLayout->addWidget(label_5);
        verticalLayout->addStretch(1);

        btn_continue = new QPushButton(QStringLiteral("继续"), verticalWidget);
        btn_continue->setObjectName(QStringLiteral("btn_continue"));
        btn_continue->setFixedSize(140, 40);
        btn_continue->setStyleSheet(QStringLiteral("QPushButton{font:18px;color:#FFFFFF;border:none;}"));
        verticalLayout->addWidget(btn_continue, 0, Qt::AlignHCenter);
        // The bottom margins are 0, so this gap is what keeps the button off the lower edge.
        verticalLayout->addSpacing(32);

        rootLayout->addWidget(verticalWidget);
    }
};
