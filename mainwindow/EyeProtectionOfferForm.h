/*
 * Provides the shared pieces from which an offer dialog is put together: the fixed upper part, a
 * picture button with three looks, and the background. A dialog passes its own layout to buildTop,
 * adds its buttons below, and calls paintBackground while painting. The functions keep no state,
 * and the widgets they create belong to the parent passed in.
 */
#pragma once
#include "CustomPopWindowBtn.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The common top of both eye-protection offers: the close row, the title and the three lines.
namespace EyeProtectionOfferForm {

// Appends to v from the top down, so it has to run before the dialog adds its own rows. The
// returned close button is not connected to anything; the caller decides what a click does.
inline QPushButton* buildTop(QDialog* dialog, QVBoxLayout* v, const QString& closeName)
{
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    dialog->setFixedSize(470, 380);
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    v->addSpacing(30);
    auto* closeRow = new QHBoxLayout;
    // The stretch pushes the button to the right, and the spacing after it keeps it 30 pixels from
    // the edge.
    closeRow->addStretch();
    auto* close = new QPushButton(dialog);
    close->setObjectName(closeName);
    close->setFlat(true);
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("border-image: url(:/new/icon/image/EyeProtection/close.png);"));
    closeRow->addWidget(close);
    closeRow->addSpacing(30);
    v->addLayout(closeRow);
    auto* title = new QLabel(QStringLiteral("护眼模式"), dialog);
    title->setObjectName(QStringLiteral("label"));
    title->setStyleSheet(
        QStringLiteral("font-size:28px;\nfont-weight:600;\ncolor:rgba(83,36,179,1);\nline-height:40px;"));
    v->addWidget(title, 0, Qt::AlignHCenter);
    v->addSpacing(42);
    const QString style
        = QStringLiteral("font-size:22px;\nfont-weight:400;\ncolor:rgba(111,102,128,1);\nline-height:30px;");
    // Names and texts are paired by index, and the index is also the order on screen, so label_4
    // stands above label_3.
    const QStringList names { QStringLiteral("label_2"), QStringLiteral("label_4"), QStringLiteral("label_3") };
    const QStringList texts { QStringLiteral("眼睛是心灵的窗户，"), QStringLiteral("爱护眼睛从我做起！"),
        QStringLiteral("建议开启护眼模式哦～") };
    for (int i = 0; i < 3; ++i) {
        auto* line = new QLabel(texts.at(i), dialog);
        line->setObjectName(names.at(i));
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(style);
        v->addWidget(line, 0, Qt::AlignHCenter);
    }
    return close;
}

// The picture is a base name: the three styles append _normal.png, _hover.png and _click.png to
// it, so those resources must exist.
inline CustomPopWindowBtn* pictureButton(QWidget* parent, const QString& name, const QString& picture, bool shadow)
{
    auto* button = new CustomPopWindowBtn(parent);
    button->setObjectName(name);
    button->setFlat(true);
    CustomPopWindowBtn::parameter p;
    // The url( bracket stays open here and is closed by the suffix of each style.
    const QString base = QStringLiteral("border-image: url(:/new/icon/image/EyeProtection/") + picture;
    p.normalStyle = base + QStringLiteral("_normal.png)");
    p.hoverStyle = base + QStringLiteral("_hover.png)");
    p.pressedStyle = base + QStringLiteral("_click.png)");
    p.normalSize = QSize(160, 50);
    // Under the mouse the button is 8 pixels wider and 2 higher than at rest, so the layout around
    // it needs that room.
    p.hoverSize = QSize(168, 52);
    button->setBtnParameter(p);
    if (shadow)
        button->setDropShadowEffect();
    return button;
}

// Call it from the dialog's paintEvent, since Qt allows painting on a widget only there. The
// picture is scaled to the dialog's full rectangle.
inline void paintBackground(QDialog* dialog)
{
    QPainter painter(dialog);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(dialog->rect(), QPixmap(QStringLiteral(":/new/icon/image/EyeProtection/dialogBackground.png")));
}

} // namespace EyeProtectionOfferForm
