/*
 * Builds a preview tile and ties it to one skin. initThemePre fills in the picture, names and
 * badge and connects the click, which then runs through clickThemePre and
 * signal_themePreWidgetButtonClicked to ThemeManager. A tile can be filled again for another skin,
 * so initThemePre first removes its former connections. The chosen mark is separate state,
 * switched by setCheckedLabelVisible.
 */
#include "PreThemeWidget.h"

#include "PreThemePushbutton.h"
#include "ResourceNames.h"
#include "ThemeManager.h"
#include "reportLog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* nameLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names come from the server
    label->setFixedHeight(25);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size:18px;font-weight:400;color:rgba(255,255,255,1);"));
    return label;
}

QLabel* markPlace(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(25, 25);
    label->hide();
    return label;
}

QHBoxLayout* nameRow(QLabel* mark, QLabel* name)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addStretch();
    row->addWidget(mark);
    row->addWidget(name);
    row->addStretch();
    return row;
}

} // namespace

// Members are initialised in the order of their declaration, so m_btnPreTheme must stay declared
// before m_labelNew, which takes it as parent. As a child of the button, the badge lies on the
// picture and is hidden along with it.
PreThemeWidget::PreThemeWidget(QWidget* parent)
    : QWidget(nullptr)
    , m_btnPreTheme(new PreThemePushbutton(this))
    , m_labelEnName(nameLabel(this))
    , m_labelCnName(nameLabel(this))
    , m_labelSelected(markPlace(this))
    , m_labelBlank(markPlace(this))
    , m_labelNew(new QLabel(m_btnPreTheme))
{
    Q_UNUSED(parent);
    m_btnPreTheme->setFlat(true);
    m_labelSelected->setStyleSheet(QStringLiteral("border-image: url(%1)").arg(ResourceNames::ThemeSelected));
    m_labelNew->setStyleSheet(QStringLiteral("border-image:url(%1)").arg(ResourceNames::ThemeNew));
    m_labelNew->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    auto* pictureRow = new QHBoxLayout();
    pictureRow->addStretch();
    pictureRow->addWidget(m_btnPreTheme);
    pictureRow->addStretch();
    column->addLayout(pictureRow);
    column->addSpacing(5);
    column->addLayout(nameRow(m_labelSelected, m_labelEnName));
    column->addLayout(nameRow(m_labelBlank, m_labelCnName));

    connect(m_btnPreTheme, &QPushButton::clicked, this, &PreThemeWidget::slot_preThemeBtnClicked);
}

// Both names are cleared whichever value is passed, so a tile being filled needs initThemePre
// after this call, not before it.
void PreThemeWidget::setPreBtnIsClickable(bool clickable)
{
    m_btnPreTheme->setVisible(clickable);
    m_btnPreTheme->setEnabled(clickable);
    m_labelEnName->setText(QString());
    m_labelCnName->setText(QString());
}

// Puts the loading picture in place of the preview and removes the mark. The button is shown but
// not enabled, so one disabled by setPreBtnIsClickable stays so.
void PreThemeWidget::setPreThemeLoadPage()
{
    m_btnPreTheme->show();
    setCheckedLabelVisible(false);
    m_btnPreTheme->setPreThemeName(QString::fromLatin1(ResourceNames::ThemeLoadPreview));
    m_btnPreTheme->update();
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_setPreThemeLoadPage"), QString());
}

void PreThemeWidget::initThemePre(
    const QString& imgPath, const QString& enName, const QString& cnName, int themeId, int isNew)
{
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_initThemePre"),
        QStringLiteral("imgPath: %1, enName: %2, cnName: %3, themeId: %4, isNew: %5")
            .arg(imgPath, enName, cnName)
            .arg(themeId)
            .arg(isNew));
    m_btnPreTheme->setPreThemeName(imgPath);
    m_btnPreTheme->update();

    ThemeManager* service = ThemeManager::getInstance();
    // Without this, filling the tile twice would connect the signal twice, and one click would
    // send two requests.
    disconnect(this, nullptr, service, nullptr);
    connect(
        this, &PreThemeWidget::signal_themePreWidgetButtonClicked, service, &ThemeManager::slot_themeInfoListRequest);
    // Removes the button's connections to this tile, the constructor's link to
    // slot_preThemeBtnClicked included. From here on a click runs clickThemePre alone, with the
    // newest themeId and not also the earlier ones.
    disconnect(m_btnPreTheme, nullptr, this, nullptr);
    m_themeId = themeId;
    connect(m_btnPreTheme, &QPushButton::clicked, this, [this, themeId] { clickThemePre(themeId); });

    // The label gets the shortened name and the tooltip keeps the full one.
    m_labelEnName->setText(getOmitText(m_labelEnName->font(), enName, NameWidth));
    m_labelEnName->setToolTip(enName);
    m_labelCnName->setText(getOmitText(m_labelCnName->font(), cnName, NameWidth));
    m_labelCnName->setToolTip(cnName);
    m_labelNew->setVisible(isNew != 0);
}

// Hidden widgets take no room in a layout. The blank mark therefore appears together with the real
// one, so that both centred names shift by the same amount and stay in line.
void PreThemeWidget::setCheckedLabelVisible(bool visible)
{
    m_labelSelected->setVisible(visible);
    m_labelBlank->setVisible(visible);
}

QString PreThemeWidget::getOmitText(QFont font, QString text, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) >= width)
        return metrics.elidedText(text, Qt::ElideRight, width);
    return text;
}

void PreThemeWidget::slot_preThemeBtnClicked()
{
    setCheckedLabelVisible(true);
}

void PreThemeWidget::clickThemePre(int themeId)
{
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_clickThemePre"), QStringLiteral("themeId: %1").arg(themeId));
    // Directly connected slots run inside this emit, before m_cancelUpdate is cleared below.
    emit signal_themePreWidgetButtonClicked(themeId);
    ThemeManager::getInstance()->m_cancelUpdate = false;
}

void PreThemeWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event); // the tile itself is transparent
}

// The box is 20 pixels smaller than the space both ways, which leaves room for the hover growth. A
// tile of 260 x 265 has 265 - 25 - 25 - 15 = 200 for the picture, so the box is 240 x 180 and
// grows to 260 x 195.
void PreThemeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int pictureHeight = height() - m_labelEnName->height() - m_labelCnName->height() - 15;
    m_btnPreTheme->setFixedWidth(width());
    m_btnPreTheme->setFixedHeight(pictureHeight);
    m_btnPreTheme->setPreThemeWidgetWH(width() - 20, pictureHeight - 20);
    m_btnPreTheme->update();
    m_labelNew->setGeometry(0, 20, 60, 26);
}
