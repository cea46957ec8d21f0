#include "ProjectDemoPopWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ProjectDemoPopWidget::ProjectDemoPopWidget(QWidget* parent)
    : QWidget(parent)
    , m_close(new QPushButton(this))
{
    auto* text = new QLabel(QStringLiteral("宝贝开始向老师讲你的Project吧~暂不支持在图片上画画哦~"), this);
    text->setStyleSheet(QStringLiteral("color:#FFFFFF;font-size:14px;"));
    m_close->setFixedSize(14, 14);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->addWidget(text);
    row->addWidget(m_close);
    adjustSize();
}
