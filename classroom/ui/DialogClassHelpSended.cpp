/*
 * Shows an open help request as a bubble with a notice, the list of issues sent and a cancel
 * button. The constructor swaps the form's scroll content for a column that holds the list and the
 * tips beneath it. setSendHelpList refills the list and keeps a copy of the issues, which a click
 * on cancel emits; setCancelStatus decides whether the button can be clicked.
 */
#include "DialogClassHelpSended.h"

#include "HelpButtonIssue.h"
#include "HelpSendedTips.h"
#include "Ui_ClassHelpSended.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScroller>

DialogClassHelpSended::DialogClassHelpSended(QWidget* parent, QPushButton* anchor)
    : DialogHelpBase(parent, anchor)
    , ui(new Ui_ClassHelpSended)
{
    ui->setupUi(this);

    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setWeight(99);
    ui->label->setFont(font);
    ui->label->setText(QStringLiteral("调试人员正在赶来的路上... 请稍等"));
    ui->label->setColor(QColor(254, 218, 102, 255));

    ui->pushButtonCancelHelp->setEnabled(true);
    // m_issues is read at the time of the click, so the signal carries the list set last, or an
    // empty map if none was set.
    connect(ui->pushButtonCancelHelp, &QPushButton::clicked, this, [this] { emit signal_cancelHelp(m_issues); });

    auto* column = new QWidget();
    column->setFixedWidth(172);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QWidget(column);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_list);
    columnLayout->addWidget(new HelpSendedTips(column));
    // takeWidget() hands the form's own content over to the caller, so it is deleted here; the
    // form's pointer then moves to the new column and does not dangle.
    delete ui->scrollArea->takeWidget();
    ui->scrollAreaWidgetContents_6 = column;
    ui->scrollArea->setWidget(column);
    column->setAutoFillBackground(false); // the bubble shows through, as around the list

    QScrollArea* area = ui->scrollArea;
    area->setAttribute(Qt::WA_TabletTracking);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, dragging with the left button scrolls the list.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    area->setStyleSheet(QStringLiteral("QScrollArea {background-color:transparent;border: none;}"));
    area->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));

    setFixedHeight(400);
}

DialogClassHelpSended::~DialogClassHelpSended()
{
    delete ui;
}

void DialogClassHelpSended::setSendHelpList(const QMap<int, QString>& issues)
{
    m_issues = issues;
    // An issue occupies two layout items, its row and the line below, so three issues leave six to
    // take out. Deleting an item does not delete its widget, hence the separate steps.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide(); // gone from the list at once, freed by the event loop
            old->deleteLater();
        }
        delete item;
    }
    // QMap iterates in ascending key order, so ids 7 and 2 are listed as 2, then 7.
    for (auto it = m_issues.cbegin(); it != m_issues.cend(); ++it) {
        auto* row = new QLabel(m_list);
        row->setFixedHeight(30);
        row->setProperty("id", it.key());
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(6, 6, 0, 6);
        rowLayout->setSpacing(10);
        auto* tick = new QWidget(row);
        tick->setFixedSize(16, 16);
        tick->setStyleSheet(HelpButtonIssue::tickedStyleSheet());
        rowLayout->addWidget(tick);
        auto* text = new QLabel(row);
        text->setTextFormat(Qt::PlainText); // issue texts are service data
        text->setText(it.value());
        text->setFont(QApplication::font());
        text->setStyleSheet(QStringLiteral("QLabel { font:14px; color: #FFFFFF; font-weight:400;}"));
        text->adjustSize();
        rowLayout->addWidget(text, 0, Qt::AlignVCenter);
        m_listLayout->addWidget(row);

        m_listLayout->addWidget(newLine(m_list));
    }
    m_list->update();
    m_list->repaint();
}

void DialogClassHelpSended::setCancelStatus(int status)
{
    ui->pushButtonCancelHelp->setEnabled(status == 0);
}
