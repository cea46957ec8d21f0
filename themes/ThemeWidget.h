#pragma once
#include "ThemeCategory.h"

#include <QList>
#include <QWidget>

// The skin picker, shown over the whole classroom screen. This is the least form the screen needs until the skin
// picker arrives: it keeps the categories and paints a dimmed page.
class ThemeWidget : public QWidget
{
    Q_OBJECT
public:
    ThemeWidget(QList<ThemeCategory> categories, QWidget* parent);

    QList<ThemeCategory> categories() const { return m_categories; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ThemeCategory> m_categories;
};
