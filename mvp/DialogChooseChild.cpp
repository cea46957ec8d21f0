/*
 * Offers a list of children as exclusive radio buttons and hands the chosen id to MvpEntry. The
 * first list given builds the buttons and preselects one from MvpEntry's current query id; a click
 * then changes m_selectedId, which stays local until the ok button is pressed. Confirming closes
 * the bubble, stores the id and emits signal_choosechild_ok, so the owner needs just that signal
 * to react.
 */
#include "DialogChooseChild.h"

#include "CustomPopWindowBtn.h"
#include "MvpBubble.h"
#include "MvpEntry.h"
#include "MvpResources.h"
#include "reportLog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const char kCheckedStyle[] = "QRadioButton::indicator:checked {border-image:url(:/new/icon/image/MVP/Checked.png);}";
}

DialogChooseChild::DialogChooseChild(QWidget* parent)
    : QWidget(parent)
{
    MvpResources::init();
    setObjectName(QStringLiteral("DialogChooseChild"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(145, 151);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* row3 = new QHBoxLayout();
    row3->setObjectName(QStringLiteral("horizontalLayout_3"));
    row3->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Stays empty until setShowChild gives it a layout and the buttons.
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("widget_ChooseChild"));
    row3->addWidget(m_area);
    row3->addItem(new QSpacerItem(22, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row3);
    layout->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* row4 = new QHBoxLayout();
    row4->setObjectName(QStringLiteral("horizontalLayout_4"));
    row4->setSpacing(0);
    row4->addStretch();
    m_ok = new CustomPopWindowBtn(this);
    m_ok->setObjectName(QStringLiteral("btn_choosechild_ok"));
    m_ok->setFixedSize(80, 30);
    m_ok->setFlat(true);
    row4->addWidget(m_ok);
    row4->addStretch();
    layout->addLayout(row4);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_ok->setBtnParameter({ QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_chooseChild_normal.png)"),
        QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_chooseChild_hover.png)"),
        QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_chooseChild_click.png)"), QSize(80, 30),
        QSize(84, 31) });
    connect(m_ok, &QPushButton::clicked, this, &DialogChooseChild::confirm);
}

void DialogChooseChild::ShowLayout_ChooseChild(QList<QPair<QString, QString>> children)
{
    setShowChild(children);
    show();
}

void DialogChooseChild::setShowChild(const QList<QPair<QString, QString>>& children)
{
    // The group doubles as the mark that the buttons exist: a second call returns here, so its
    // list is ignored and the earlier choice stays.
    if (m_group)
        return;
    m_layout = new QVBoxLayout(m_area);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_selectedId = MvpEntry::shared()->GetQueryId();
    for (const auto& [studentId, userName] : children) {
        auto* button = new QRadioButton(m_area);
        // Names come from the cookies: a radio button shows plain text.
        button->setText(QString(userName).replace(QLatin1String("%20"), QLatin1String(" ")));
        m_ids.insert(button, studentId);
        button->setStyleSheet(
            QStringLiteral("QRadioButton{border-radius:10px;font-size:12px;font-weight:500;color:rgba(89,104,118,1);"));
        // With no stored id the first child becomes the choice: ids 7 and 9 with an empty query id
        // check 7, while a stored 9 checks the second button. A stored id that matches no child
        // leaves the buttons unchecked and is kept as m_selectedId.
        if (m_selectedId.isEmpty())
            m_selectedId = studentId;
        if (studentId == m_selectedId) {
            button->setChecked(true);
            button->setStyleSheet(QLatin1String(kCheckedStyle));
        }
        m_layout->addWidget(button);
        m_group->addButton(button);
    }
    m_layout->setSpacing(7);
    m_layout->addStretch();
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
        &DialogChooseChild::onButtonClicked);
}

QList<QAbstractButton*> DialogChooseChild::radioButtons() const
{
    return m_group ? m_group->buttons() : QList<QAbstractButton*>();
}

void DialogChooseChild::onButtonClicked(QAbstractButton*)
{
    // The group is asked instead of the argument, since it holds the one button that is checked
    // after the click.
    QAbstractButton* checked = m_group->checkedButton();
    // The rule applies in the checked state alone, so a button that lost the check needs no
    // restyling.
    if (checked)
        checked->setStyleSheet(QLatin1String(kCheckedStyle));
    m_selectedId = m_ids.value(checked);
    update();
}

void DialogChooseChild::confirm()
{
    close();
    // Stored before the signal goes out, so slots run directly by it come after the new choice.
    MvpEntry::shared()->SetQueryId(m_selectedId);
    reportLog::qos(
        QStringLiteral("app_MVP_selectedchildrenid"), QStringLiteral("selectedchildrenid=%1").arg(m_selectedId));
    emit signal_choosechild_ok();
}

void DialogChooseChild::paintEvent(QPaintEvent*)
{
    MvpBubble::paint(this, 50);
}
