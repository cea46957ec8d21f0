#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// One category tab of the skin picker: the category's picture over its English and Chinese names. A click asks
// the skin service for page 1 of the category.
class ThemeCategoryWidget : public QWidget
{
    Q_OBJECT
public:
    // The parent is not used: the picker places the tab in its category row.
    ThemeCategoryWidget(int categoryId, QWidget* parent = nullptr);

    void initThemeCategory(const QString& imgPath, const QString& enName, const QString& cnName, int categoryId);
    // Both name labels.
    void setLabelStyle(const QString& styleSheet);

    int categoryId() const { return m_categoryId; }
    QPushButton* iconButton() const { return m_btnCategory; }
    QLabel* enNameLabel() const { return m_labelEnName; }
    QLabel* cnNameLabel() const { return m_labelCnName; }

    static const QString DimmedStyle;
    static const QString BrightStyle;

signals:
    void signal_themeCategoryWidgetButtonClicked(int categoryId, int page);

private:
    void clickThemeCategory(int categoryId);

    int m_categoryId;
    QPushButton* m_btnCategory;
    QLabel* m_labelEnName;
    QLabel* m_labelCnName;
};
