#pragma once
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Parts the classroom notices' forms share: the root layout inside the pop window's shadow and the title row of an
// icon, a title and a subtitle.
struct NoticeTitleRow
{
    QHBoxLayout* layout = nullptr;
    QWidget* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
};

inline QVBoxLayout* addNoticeRootLayout(QDialog* dialog)
{
    auto* root = new QVBoxLayout(dialog);
    root->setObjectName(QStringLiteral("rootLayout"));
    root->setSpacing(0);
    root->setContentsMargins(0, 15, 15, 0);
    return root;
}

// The title row, added to root; the title and subtitle labels get the given object names.
inline NoticeTitleRow addNoticeTitleRow(QDialog* dialog, QVBoxLayout* root, const char* iconPath, const QString& title,
    const char* titleName, const QString& subtitle, const char* subtitleName)
{
    NoticeTitleRow row;
    row.layout = new QHBoxLayout();
    row.layout->setObjectName(QStringLiteral("titleLayout"));
    row.layout->setContentsMargins(22, 18, 0, 0);
    row.layout->setSpacing(6);
    row.icon = new QWidget(dialog);
    row.icon->setObjectName(QStringLiteral("widget1"));
    row.icon->setFixedSize(24, 24);
    row.icon->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(QLatin1String(iconPath)));
    row.title = new QLabel(title, dialog);
    row.title->setObjectName(QLatin1String(titleName));
    row.title->setFixedHeight(28);
    row.title->setStyleSheet(QStringLiteral("font:20px; font-weight:600;  color:#596876;"));
    row.subtitle = new QLabel(subtitle, dialog);
    row.subtitle->setObjectName(QLatin1String(subtitleName));
    row.subtitle->setStyleSheet(QStringLiteral("font:bold 14px; color:#8c596876;"));
    row.layout->addWidget(row.icon);
    row.layout->addWidget(row.title);
    row.layout->addWidget(row.subtitle);
    row.layout->addStretch();
    root->addLayout(row.layout);
    return row;
}
