/*
 * Builds a fixed 618 x 467 settings panel as one column of rows. setupUi() gets its layouts from
 * row(), which takes the left indent, and most of its widgets from button() and text(), which give
 * them a name and a fixed size. The columns line up only because indents, widths and spacings add
 * up to the same x positions, so a change to one number usually calls for a change in another row.
 * Connecting the buttons, showing their state and filling the size label are left to the caller.
 */
#pragma once
#include "CustomPopWindowBtn.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The settings panel's widgets: close row, title, the general switches with their notes, clear button and size.
class Ui_SettingPanelDialog
{
public:
    QPushButton* btn_close = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* btn_face = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QPushButton* btn_GPU = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QWidget* verticalWidget = nullptr;
    CustomPopWindowBtn* btn_clear = nullptr;
    // Created without text; the caller sets it.
    QLabel* label_clearSize = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("SettingPanelDialog"));
        dialog->setFixedSize(618, 467);
        const QString title = QStringLiteral("font-size:22px;\nfont-weight:500;\ncolor:rgba(102,102,102,1);");
        const QString note = QStringLiteral("font-size:16px;\nfont-weight:400;\ncolor:rgba(102,102,102,1);");
        auto* v = new QVBoxLayout(dialog);
        v->setSpacing(0);
        // The side margins are 0 because row() supplies the left indent of each line.
        v->setContentsMargins(0, 27, 0, 52);

        auto* closeRow = row(v, 0);
        // The leading stretch pushes the close button to the right, where the 27 px spacing holds
        // it off the edge: it starts at 618 - 27 - 32 = 559.
        closeRow->addStretch();
        btn_close = button(dialog, QStringLiteral("btn_close"), 32);
        btn_close->setStyleSheet(QStringLiteral("border-image: url(:/new/icon/image/setting/setting_close.png);"));
        closeRow->addWidget(btn_close);
        closeRow->addSpacing(27);

        auto* titleRow = row(v, 0);
        // Equal stretches on both sides centre the 306 px title, leaving 156 px left and right.
        titleRow->addStretch();
        label = text(dialog, QStringLiteral("label"), QStringLiteral("设置"), QSize(306, 30),
            QStringLiteral("font-size:28px;\nfont-weight:600;\ncolor:rgba(122,69,230,1);"));
        label->setAlignment(Qt::AlignCenter);
        titleRow->addWidget(label);
        titleRow->addStretch();
        v->addSpacing(32);

        // The widths in this row set the columns for the rows below: 63 + 6 + 8 + 44 + 39 puts
        // btn_face at 160, and 16 + 11 more puts label_4 at 187.
        auto* general = row(v, 63);
        // An empty label serves as a coloured bar; the background style and the fixed 6 x 22 size
        // are all that shows.
        label_2 = text(dialog, QStringLiteral("label_2"), QString(), QSize(6, 22),
            QStringLiteral("background:rgba(199,230,46,1);"));
        general->addWidget(label_2);
        general->addSpacing(8);
        label_3 = text(dialog, QStringLiteral("label_3"), QStringLiteral("通用"), QSize(44, 24), title);
        general->addWidget(label_3);
        general->addSpacing(39);
        btn_face = button(dialog, QStringLiteral("btn_face"), 16);
        general->addWidget(btn_face);
        general->addSpacing(11);
        label_4 = text(dialog, QStringLiteral("label_4"), QStringLiteral("脸萌"), QSize(44, 30), title);
        general->addWidget(label_4);
        general->addStretch();
        v->addSpacing(9);

        label_5 = text(dialog, QStringLiteral("label_5"), QStringLiteral("当前功能推荐4G及以上内存空间的设备使用"),
            QSize(310, 22), note);
        // The indent of 187 lines the note up with label_4 above it.
        row(v, 187)->addWidget(label_5);
        v->addSpacing(22);

        // Indent 160 puts btn_GPU straight below btn_face, whose x position comes from the sum of
        // widths in the first row.
        auto* gpu = row(v, 160);
        btn_GPU = button(dialog, QStringLiteral("btn_GPU"), 16);
        gpu->addWidget(btn_GPU);
        gpu->addSpacing(10);
        label_6 = text(dialog, QStringLiteral("label_6"), QStringLiteral("GPU加速"), QSize(91, 30), title);
        label_6->setAlignment(Qt::AlignCenter);
        gpu->addWidget(label_6);
        gpu->addStretch();
        v->addSpacing(9);

        // The sentence is split over label_7 and label_8 by hand, since neither label wraps; a new
        // wording has to be divided again.
        label_7 = text(dialog, QStringLiteral("label_7"),
            QStringLiteral("GPU加速能够提高页面渲染性能；如果您的客户端 "), QSize(360, 25), note);
        row(v, 187)->addWidget(label_7);
        label_8 = text(dialog, QStringLiteral("label_8"), QStringLiteral("（因显卡兼容性）问题出现异常，请尝试关闭"),
            QSize(320, 25), note);
        row(v, 192)->addWidget(label_8);
        // Takes the spare height, so the group below sits against the bottom margin of 52 while
        // the rows above keep their distances.
        v->addStretch();

        auto* other = row(v, 63);
        label_9 = text(dialog, QStringLiteral("label_9"), QString(), QSize(6, 22),
            QStringLiteral("background:rgba(255,213,0,1);"));
        other->addWidget(label_9);
        other->addSpacing(8);
        label_10 = text(dialog, QStringLiteral("label_10"), QStringLiteral("其他"), QSize(46, 24), title);
        other->addWidget(label_10);
        other->addSpacing(29);
        verticalWidget = new QWidget(dialog);
        verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
        // The holder is 20 px larger than the button in both directions, so the centred 154 x 48
        // button has 10 px free on every side.
        verticalWidget->setFixedSize(174, 68);
        auto* holder = new QVBoxLayout(verticalWidget);
        holder->setContentsMargins(0, 0, 0, 0);
        btn_clear = new CustomPopWindowBtn(verticalWidget);
        btn_clear->setObjectName(QStringLiteral("btn_clear"));
        btn_clear->setFlat(true);
        btn_clear->setFixedSize(154, 48);
        holder->addWidget(btn_clear, 0, Qt::AlignCenter);
        other->addWidget(verticalWidget);
        other->addStretch();

        // Not made with text(), which would fix the size: here the label can grow with the text it
        // is given.
        label_clearSize = new QLabel(dialog);
        label_clearSize->setObjectName(QStringLiteral("label_clearSize"));
        label_clearSize->setStyleSheet(note);
        row(v, 187)->addWidget(label_clearSize);
    }

private:
    // Appends a row to v and returns it for filling. addLayout() makes v the owner, and as v is
    // installed on the dialog, widgets added to the row end up as the dialog's children.
    static QHBoxLayout* row(QVBoxLayout* v, int left)
    {
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        h->setContentsMargins(left, 0, 0, 0);
        v->addLayout(h);
        // Indented rows are held at the left. Rows with indent 0 keep the full width, which the
        // stretches of the close and title rows need.
        if (left > 0)
            h->setAlignment(Qt::AlignLeft);
        return h;
    }
    static QPushButton* button(QWidget* parent, const QString& name, int side)
    {
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        b->setFlat(true);
        b->setFixedSize(side, side);
        return b;
    }
    // The size is fixed, so a string that needs more room is cut off; adjust size along with
    // content or font.
    static QLabel* text(
        QWidget* parent, const QString& name, const QString& content, const QSize& size, const QString& style)
    {
        auto* l = new QLabel(content, parent);
        l->setObjectName(name);
        l->setFixedSize(size);
        l->setStyleSheet(style);
        return l;
    }
};
