#include "RemoteCameraMaskWidget.h"

#include <QLabel>

RemoteCameraMaskWidget::RemoteCameraMaskWidget(QWidget* parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    m_name->move(8, 8);
}

void RemoteCameraMaskWidget::setTeacherName(QString name)
{
    m_name->setText(name);
    m_name->adjustSize();
}

QString RemoteCameraMaskWidget::teacherName() const
{
    return m_name->text();
}
