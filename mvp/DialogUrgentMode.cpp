#include "DialogUrgentMode.h"

#include "CustomPopWindowBtn.h"

#include <QLabel>
#include <QVBoxLayout>

DialogUrgentMode::DialogUrgentMode(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DialogUrgentMode"));
    setFixedSize(400, 200);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("提示"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; color: #212121;"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_note->setWordWrap(true);
    auto* go = new CustomPopWindowBtn(this);
    go->setObjectName(QStringLiteral("btnEnterClassroom"));
    go->setText(QStringLiteral("去上课"));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(m_note, 1);
    layout->addWidget(go, 0, Qt::AlignHCenter);
    connect(go, &QPushButton::clicked, this, &DialogUrgentMode::signal_btnEnterClassroom);
    hide();
}

void DialogUrgentMode::ShowLayout_Loginotice(QString note)
{
    m_note->setText(note);
}

QString DialogUrgentMode::note() const
{
    return m_note->text();
}
