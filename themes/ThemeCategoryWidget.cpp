/*
 * Shows one category as a picture button above two names and turns a click into a request for its
 * first page. initThemeCategory sets the content and connects the button to clickThemeCategory,
 * whose signal goes to ThemeManager. It may be called again, since its connections are replaced or
 * kept unique. The brightness of the names marks the picked category and is changed through
 * setLabelStyle.
 */
#include "ThemeCategoryWidget.h"

#include "ImageLimits.h"
#include "ThemeManager.h"
#include "reportLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

const QString ThemeCategoryWidget::DimmedStyle
    = QStringLiteral("font-size:18px;font-weight:400;color:rgba(255,255,255,0.6);");
const QString ThemeCategoryWidget::BrightStyle
    = QStringLiteral("font-size:18px;font-weight:400;color:rgba(255,255,255,1);");

namespace {

// Names start dimmed, the look of a category that has not been clicked.
QLabel* nameLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names come from the server
    label->setFixedHeight(20);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(ThemeCategoryWidget::DimmedStyle);
    return label;
}

} // namespace

ThemeCategoryWidget::ThemeCategoryWidget(int categoryId, QWidget* parent)
    : QWidget(nullptr)
    , m_categoryId(categoryId)
    , m_btnCategory(new QPushButton(this))
    , m_labelEnName(nameLabel(this))
    , m_labelCnName(nameLabel(this))
{
    Q_UNUSED(parent);
    m_btnCategory->setFixedSize(66, 66);
    m_btnCategory->setIconSize(QSize(66, 66));
    m_btnCategory->setFlat(true);
    m_btnCategory->setStyleSheet(QStringLiteral("border:none;"));
    m_btnCategory->setCursor(Qt::PointingHandCursor);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(m_btnCategory);
    row->addStretch();
    column->addLayout(row);
    column->addWidget(m_labelEnName);
    column->addWidget(m_labelCnName);
    column->addStretch();
}

void ThemeCategoryWidget::initThemeCategory(
    const QString& imgPath, const QString& enName, const QString& cnName, int categoryId)
{
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_initThemeCategory"),
        QStringLiteral("imgPath: %1, enName: %2, cnName: %3, categoryId: %4")
            .arg(imgPath, enName, cnName)
            .arg(categoryId));
    // A missing or unreadable picture, or one above the pixel limit, gives an empty icon.
    m_btnCategory->setIcon(QIcon(QPixmap::fromImage(ImageLimits::read(imgPath))));
    // UniqueConnection makes a repeated call add nothing, so one click still sends one request.
    connect(this, &ThemeCategoryWidget::signal_themeCategoryWidgetButtonClicked, ThemeManager::getInstance(),
        &ThemeManager::slot_themeCategoryListRequest, Qt::UniqueConnection);
    // A lambda cannot be matched by UniqueConnection, so the old click handler is removed by hand;
    // otherwise a refilled widget would request its former category too.
    disconnect(m_btnCategory, nullptr, this, nullptr);
    // The click sends the id passed to this call, not m_categoryId, which the constructor set and
    // this method leaves alone.
    connect(m_btnCategory, &QPushButton::clicked, this, [this, categoryId] { clickThemeCategory(categoryId); });
    m_labelEnName->setText(enName);
    m_labelCnName->setText(cnName);
}

// Replaces the whole style sheet of both labels, so the string must carry font size and weight as
// well as colour, as DimmedStyle and BrightStyle do.
void ThemeCategoryWidget::setLabelStyle(const QString& styleSheet)
{
    m_labelEnName->setStyleSheet(styleSheet);
    m_labelCnName->setStyleSheet(styleSheet);
}

void ThemeCategoryWidget::clickThemeCategory(int categoryId)
{
    reportLog::qos(
        QStringLiteral("app_theme_ThemeWidget_clickThemeCategory"), QStringLiteral("categoryId: %1").arg(categoryId));
    emit signal_themeCategoryWidgetButtonClicked(categoryId, 1);
    // Set after the emit, so the names end up bright even if a directly connected slot restyles
    // them. They stay bright until setLabelStyle is called with another style.
    setLabelStyle(BrightStyle);
}
