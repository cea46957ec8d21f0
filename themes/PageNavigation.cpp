/*
 * Rebuilds the row of page buttons on each call of initPageNavigation. A click changes nothing
 * here: it emits signal_switchPage, and the highlight moves when initPageNavigation is called with
 * the new page.
 */
#include "PageNavigation.h"

#include "reportLog.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>

namespace {

// The one arg call fills both places marked %1, so the colour is the same at rest and under the
// pointer.
QString numberStyle(const char* colour)
{
    return QStringLiteral("QPushButton{font-size:16px;font-weight:400;color:%1;border:none;}QPushButton:hover{font-"
                          "size:24px;font-weight:400;color:%1;border:none;}")
        .arg(QLatin1String(colour));
}

} // namespace

PageNavigation::PageNavigation(QWidget* parent)
    : QObject(nullptr)
    , m_layout(new QHBoxLayout(parent))
{ }

void PageNavigation::initPageNavigation(int totalPage, int curPage, int curCategoryId)
{
    reportLog::qos(QStringLiteral("app_theme_ThemeWidget_initPageNavigation"),
        QStringLiteral("totalPage: %1, curPage: %2, curCategoryId: %3").arg(totalPage).arg(curPage).arg(curCategoryId));
    if (!m_btnList.isEmpty()) {
        // This deletes the buttons; the loop below then removes what the layout still holds, such
        // as the spacings, which would otherwise pile up with each rebuild.
        qDeleteAll(m_btnList);
        m_btnList.clear();
        while (QLayoutItem* item = m_layout->takeAt(0))
            delete item;
    }
    if (totalPage < 1)
        return;
    QWidget* row = m_layout->parentWidget();
    for (int n = 1; n <= totalPage; ++n) {
        auto* button = new QPushButton(QString::number(n), row);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setFixedSize(30, 30);
        button->setStyleSheet(numberStyle(n == curPage ? "rgba(250,98,37,1)" : "rgba(255,255,255,1)"));
        // Category and page are captured by value, so the third button keeps sending 3 after the
        // loop has moved on.
        connect(button, &QPushButton::clicked, this,
            [this, curCategoryId, n] { emit signal_switchPage(curCategoryId, n); });
        m_btnList.append(button);
        m_layout->addWidget(button);
        m_layout->addSpacing(5);
    }
}
