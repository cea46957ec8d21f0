#pragma once
#include <QFont>
#include <QWidget>

class PreThemePushbutton;
class QLabel;

// One preview tile of the skin picker: the preview picture, the chosen mark and the skin's two names, and a
// "new" badge on the picture. A click on the picture asks the skin service to apply the tile's skin.
class PreThemeWidget : public QWidget
{
    Q_OBJECT
public:
    // The parent is not used: the picker places the tile in its preview grid.
    explicit PreThemeWidget(QWidget* parent = nullptr);

    void setPreBtnIsClickable(bool clickable);
    void setPreThemeLoadPage();
    void initThemePre(const QString& imgPath, const QString& enName, const QString& cnName, int themeId, int isNew);
    void setCheckedLabelVisible(bool visible);
    static QString getOmitText(QFont font, QString text, int width);

    PreThemePushbutton* pictureButton() const { return m_btnPreTheme; }
    QLabel* enNameLabel() const { return m_labelEnName; }
    QLabel* cnNameLabel() const { return m_labelCnName; }
    QLabel* selectedMark() const { return m_labelSelected; }
    QLabel* newBadge() const { return m_labelNew; }
    int themeId() const { return m_themeId; }

    static constexpr int NameWidth = 170;

signals:
    void signal_themePreWidgetButtonClicked(int themeId);

public slots:
    void slot_preThemeBtnClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clickThemePre(int themeId);

    PreThemePushbutton* m_btnPreTheme;
    QLabel* m_labelEnName;
    QLabel* m_labelCnName;
    QLabel* m_labelSelected;
    QLabel* m_labelBlank;
    QLabel* m_labelNew;
    int m_themeId = 0;
};
