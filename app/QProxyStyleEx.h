#pragma once
#include <QProxyStyle>

// Application style: combo boxes open a plain list instead of the platform's menu.
class QProxyStyleEx : public QProxyStyle
{
    Q_OBJECT
public:
    explicit QProxyStyleEx(QStyle* style = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
