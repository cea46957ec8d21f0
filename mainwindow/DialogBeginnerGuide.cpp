/*
 * Builds a small fixed-size bubble from four stacked labels over a picture. The window has no
 * frame and a translucent background, so only the picture and the text are visible.
 */
#include "DialogBeginnerGuide.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

DialogBeginnerGuide::DialogBeginnerGuide(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(240, 117);
    setSizeGripEnabled(false);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(20, 20, 20, 8);
    const QString style
        = QStringLiteral("font-size:16px;\nfont-weight:400;\ncolor:rgba(110,102,128,1);\nline-height:22px;");
    const QStringList lines { QStringLiteral("“开启后，设备将一定波段"), QStringLiteral("的有害蓝光弱化，将画面略"),
        QStringLiteral("微变暖，但可以达到保护眼"), QStringLiteral("睛的效果哦！”") };
    // The text is broken by hand. The margins leave 200 of the 240 pixels, and a line has at most
    // 12 characters of 16 pixels, about 192.
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines.at(i), this);
        // Numbering starts with the second label: label, label_2, label_3, label_4.
        label->setObjectName(i == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(i + 1));
        label->setStyleSheet(style);
        label->adjustSize();
        layout->addWidget(label);
    }
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

DialogBeginnerGuide::~DialogBeginnerGuide() = default;

void DialogBeginnerGuide::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The picture is stretched to the whole widget and lies beneath the labels, which paint after
    // their parent.
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/new/icon/image/EyeProtection/dialog_eye_guide.png")));
}
