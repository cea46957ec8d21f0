/*
 * Builds checkable issue buttons grouped by type and keeps the ticked ones in m_selection, from id
 * to text. The send button depends on that selection and on m_helpStatus, so code that changes
 * either calls autoEnableSendBtnStatus() afterwards. Sending only emits a copy of the selection;
 * the status changes through setHelpStatus() alone.
 */
#include "DialogClassHelp.h"

#include "HelpButtonIssue.h"
#include "Ui_ClassHelp.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>

DialogClassHelp::DialogClassHelp(QWidget* parent, QPushButton* anchor)
    : DialogHelpBase(parent, anchor)
    , ui(new Ui_ClassHelp)
{
    ui->setupUi(this);
    // Must follow setupUi(), because it walks the form's layout and sets the send button.
    setHelpStatus(0);
    connect(ui->pushButtonSendHelp, &QPushButton::clicked, this, &DialogClassHelp::slot_sendClicked);
}

DialogClassHelp::~DialogClassHelp()
{
    delete ui;
}

void DialogClassHelp::setHelpIssueList(const std::map<QString, std::vector<ClassHelpIssue>>& issues)
{
    // The ticked buttons are about to be deleted; ids left here could no longer be unticked.
    m_selection.clear();
    autoEnableSendBtnStatus();

    QVBoxLayout* list = ui->helpsLayout;
    // takeAt() hands over the layout item but not its widget, so both are deleted. It returns null
    // once the layout is empty.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(newLine(this));

    // Types come in the map's key order. A type with two issues adds its row, a spacer, a button,
    // a line, a button and a closing line.
    for (const auto& [type, entries] : issues) {
        auto* row = new QWidget(this);
        row->setFixedHeight(38);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 0, 0, 0);
        auto* typeLabel = new QLabel(type, row);
        typeLabel->setTextFormat(Qt::PlainText);
        typeLabel->setFont(QApplication::font());
        typeLabel->setStyleSheet(
            QStringLiteral("QLabel { font:12px; color: rgba(255, 255, 255, 0.5); font-weight:400;}"));
        typeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        rowLayout->addWidget(typeLabel);
        list->addWidget(row);

        bool first = true;
        for (const ClassHelpIssue& issue : entries) {
            if (first) {
                auto* spacer = new QWidget(this);
                spacer->setFixedHeight(1);
                list->addWidget(spacer);
                first = false;
            } else {
                list->addWidget(newLine(this));
            }
            auto* button = new HelpButtonIssue(this);
            button->setCheckable(true);
            button->label()->setText(issue.cnIssue);
            button->label()->adjustSize();
            button->setFocusPolicy(Qt::NoFocus); // clicking it never takes the focus from the bubble
            // slot_issueClicked() reads the id back from this property of the sender.
            button->setProperty("id", issue.id);
            connect(button, &HelpButtonIssue::clicked, this, &DialogClassHelp::slot_issueClicked);
            list->addWidget(button);
        }
        list->addWidget(newLine(this));
    }
    adjustSize();
}

void DialogClassHelp::slot_issueClicked(bool checked)
{
    // sender() is null when the slot is not reached through a signal.
    auto* button = qobject_cast<HelpButtonIssue*>(sender());
    if (!button)
        return;
    const int id = button->property("id").toInt();
    if (checked)
        m_selection.insert(id, button->label()->text());
    else
        m_selection.remove(id);
    autoEnableSendBtnStatus();
}

void DialogClassHelp::autoEnableSendBtnStatus()
{
    ui->pushButtonSendHelp->setEnabled(!m_selection.isEmpty() && m_helpStatus == 0);
}

void DialogClassHelp::slot_sendClicked()
{
    // A receiver may call setHelpStatus(0) while the signal is being delivered, which clears
    // m_selection; the copy keeps its entries.
    const QMap<int, QString> ids = m_selection;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        qDebug() << "---------key" << it.key() << it.value();
    emit signal_sendHelp(ids);
}

void DialogClassHelp::setHelpStatus(int status)
{
    m_helpStatus = status;
    if (status == 0) {
        m_selection.clear();
        for (int i = 0; i < ui->helpsLayout->count(); ++i) {
            // Type rows, spacers and lines share this layout, and the cast skips them.
            auto* button = qobject_cast<HelpButtonIssue*>(ui->helpsLayout->itemAt(i)->widget());
            if (!button)
                continue;
            // setChecked() does not emit clicked, so slot_issueClicked() never runs here and the
            // selection had to be cleared separately.
            button->setChecked(false);
            button->tickIcon()->setStyleSheet(HelpButtonIssue::helpIconStyleSheet());
        }
    }
    autoEnableSendBtnStatus();
}
