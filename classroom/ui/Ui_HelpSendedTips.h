/*
 * Lays out a fixed 180 by 240 panel of two questions with their answers: a heading, a two-column
 * grid filled from a table, then empty space. setupUi takes each table entry as a grid position,
 * an object name and a text and makes one label from it. The grid labels get no member pointers,
 * so later access goes through the widget tree, for instance by object name.
 */
#pragma once
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the quick-fix tips under the sent help list.
class Ui_HelpSendedTips
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_15 = nullptr;
    QWidget* gridWidget_2 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;

    void setupUi(QWidget* form)
    {
        const QString style = QStringLiteral(
            "font: 12px; color:rgba(255, 255, 255, 0.73);font-weight:600;background-color:transparent;");
        form->setObjectName(QStringLiteral("HelpSendedTips"));
        form->setWindowTitle(QStringLiteral("Form"));
        form->setFixedSize(180, 240);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        // Left, top and right are replaced; the bottom margin stays at the value the layout
        // already reports.
        const QMargins margins = verticalLayout->contentsMargins();
        verticalLayout->setContentsMargins(12, 12, 0, margins.bottom());
        label_15 = new QLabel(QStringLiteral("快速解决小贴士:"), form);
        label_15->setObjectName(QStringLiteral("label_15"));
        label_15->setFixedHeight(12);
        label_15->setStyleSheet(style);
        verticalLayout->addWidget(label_15);

        gridWidget_2 = new QWidget(form);
        gridWidget_2->setObjectName(QStringLiteral("gridWidget_2"));
        // Eight rows with seven gaps of 6 leave (140 - 42) / 8, about 12 pixels a row, so a ninth
        // row would need more height.
        gridWidget_2->setFixedHeight(140);
        gridLayout_3 = new QGridLayout(gridWidget_2);
        gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
        gridLayout_3->setHorizontalSpacing(0);
        gridLayout_3->setVerticalSpacing(6);
        gridLayout_3->setContentsMargins(0, 0, 0, 0);
        // Answers are wrapped by hand: the first fills rows 1 to 3, with its tag only in row 1.
        // Adding a line means renumbering the rows below it.
        const struct
        {
            int row, column;
            const char* name;
            const char* text;
        } cells[] = {
            { 0, 0, "label_32", "问 :" },
            { 0, 1, "label_34", "听不到老师？" },
            { 1, 0, "label_29", "答 :" },
            { 1, 1, "label_28", "请在确保扬声器打开的" },
            { 2, 1, "label_35", "情况下，退出教室重新" },
            { 3, 1, "label_33", "进入。" },
            { 4, 0, "label_38", "问 :" },
            { 4, 1, "label_36", "老师听不见我" },
            { 5, 0, "label_39", "答 :" },
            { 5, 1, "label_30", "请确保麦克风未静音的" },
            { 6, 1, "label_31", "情况下，退出教室重新" },
            { 7, 1, "label_37", "进入" },
        };
        for (const auto& cell : cells) {
            // The texts are narrow literals decoded as UTF-8, so the compiler has to emit them in
            // that encoding.
            auto* label = new QLabel(QString::fromUtf8(cell.text), gridWidget_2);
            label->setObjectName(QLatin1String(cell.name));
            label->setStyleSheet(style);
            // Capping the tag column at 25 leaves at least 180 - 12 - 25 = 143 pixels for the text
            // column.
            if (cell.column == 0)
                label->setMaximumWidth(25);
            gridLayout_3->addWidget(label, cell.row, cell.column);
        }
        verticalLayout->addWidget(gridWidget_2);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};
