/*
 * Builds the widgets of a progress page in code and then drives them. build() has to run first,
 * since the other methods use the pointers it sets without checking them. After that
 * startAnimation() gets the movie running, setValue() keeps bar and number in step, and
 * paintBarFrame() draws behind the bar from the page's own painting. The widgets become children
 * of the page, which destroys them; this class deletes nothing.
 */
#pragma once
#include "ResourceNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The common form of the two skin progress pages: the animation, "<text>" "<value>" "%" in a row, the bar and,
// on the class-entry page, the cancel button. Ui_UpdatingTheme and Ui_Skinning give its settings.
class ThemeProgressForm
{
public:
    // These pointers are null until build() has run and dangle once the page is destroyed.
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* DinoGif = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* labelProgress = nullptr;
    QLabel* label_6 = nullptr;
    QProgressBar* progressBar = nullptr;
    // Stays null when Settings::cancel is false, so test it before connecting to it.
    QPushButton* btnCancle = nullptr; // only on the class-entry page

    // Starts the animation on "DinoGif" (the movie belongs to the page) and shows "0" until the first value.
    QMovie* startAnimation(QWidget* page)
    {
        auto* movie = new QMovie(QString::fromLatin1(ResourceNames::ThemeDino), QByteArray(), page);
        // QLabel does not take ownership of a movie, which is why the movie is given the page as
        // its parent.
        DinoGif->setMovie(movie);
        // Fits the frames to the fixed 200 by 200 label, whatever size the animation has.
        DinoGif->setScaledContents(true);
        movie->start();
        labelProgress->setText(QStringLiteral("0"));
        labelProgress->adjustSize();
        label_6->adjustSize();
        label_8->adjustSize();
        return movie;
    }

    // Pass 0 to 100, the default range of QProgressBar: the bar ignores a value outside it, while
    // the label would still print it.
    void setValue(int value)
    {
        progressBar->setValue(value);
        labelProgress->setText(QString::number(value));
    }

    // The white rounded frame 4 pixels around the bar.
    void paintBarFrame(QPainter& p) const
    {
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The geometry is relative to the page, the bar's parent, so the painter must be one
        // opened on the page. It is read at each paint and so follows the layout. The bar of 409
        // by 20 gets a frame of 417 by 28.
        const QRect bar = progressBar->geometry();
        p.drawRoundedRect(QRect(bar.x() - 4, bar.y() - 4, bar.width() + 8, bar.height() + 8), 12, 12);
    }

protected:
    // The values in which the pages differ. The two spacer numbers are preferred heights in
    // pixels: an expanding spacer grows beyond its number, a fixed one keeps it.
    struct Settings
    {
        const char* objectName;
        QSize size;
        QString styleSheet;
        int topSpacer; // expanding
        int belowBarSpacer;
        bool belowBarExpands;
        QString text;
        bool cancel;
    };

    void build(QWidget* page, const Settings& s)
    {
        // A name the page already has is kept, so rules in the style sheet that select by object
        // name must match that name.
        if (page->objectName().isEmpty())
            page->setObjectName(QLatin1String(s.objectName));
        page->resize(s.size);
        page->setStyleSheet(s.styleSheet);

        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // This spacer takes up free height above the content. Whether the content sits in the
        // middle or is pushed down depends on which spacers further down expand as well.
        verticalLayout->addItem(new QSpacerItem(20, s.topSpacer, QSizePolicy::Minimum, QSizePolicy::Expanding));
        DinoGif = new QLabel(page);
        DinoGif->setObjectName(QStringLiteral("DinoGif"));
        DinoGif->setFixedSize(200, 200);
        DinoGif->setStyleSheet(QString());
        DinoGif->setText(QString());
        verticalLayout->addWidget(DinoGif, 0, Qt::AlignHCenter);

        // Created without a parent, because the page already has its layout; addLayout below makes
        // it part of verticalLayout, which then owns it.
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        // Equal expanding spacers at both ends keep the three labels together in the middle,
        // however wide the number gets.
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        const QString textStyle = QStringLiteral("font-size:20px;\nfont-weight:500;\ncolor:rgba(255,255,255,1);");
        label_8 = rowLabel(page, "label_8", textStyle, s.text);
        labelProgress = rowLabel(page, "labelProgress",
            QStringLiteral("font:18px;\nfont-weight:500;\ncolor:rgba(255,255,255,1);"), QString());
        label_6 = rowLabel(page, "label_6", textStyle, QStringLiteral("%"));
        horizontalLayout_3->addWidget(label_8);
        horizontalLayout_3->addWidget(labelProgress);
        horizontalLayout_3->addWidget(label_6);
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_3);
        verticalLayout->addItem(new QSpacerItem(20, 19, QSizePolicy::Minimum, QSizePolicy::Fixed));

        progressBar = new QProgressBar(page);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setFixedSize(409, 20);
        progressBar->setValue(24);
        progressBar->setTextVisible(false);
        progressBar->setStyleSheet(QStringLiteral(
            "QProgressBar{border:none;background:rgba(230, 240, 247, 1);border-radius:6px;}"
            "QProgressBar::chunk{background:qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0.5 rgba(28, "
            "222, 27, 1), stop:1 rgba(16, 198, 113, 1));border-radius:8px;}"));
        verticalLayout->addWidget(progressBar, 0, Qt::AlignHCenter);
        // When it expands, it shares the spare height with the top spacer. When fixed, it is a
        // constant gap between the bar and whatever follows.
        verticalLayout->addItem(new QSpacerItem(20, s.belowBarSpacer, QSizePolicy::Minimum,
            s.belowBarExpands ? QSizePolicy::Expanding : QSizePolicy::Fixed));

        if (s.cancel) {
            btnCancle = new QPushButton(page);
            btnCancle->setObjectName(QStringLiteral("btnCancle"));
            btnCancle->setFixedSize(140, 40);
            btnCancle->setFlat(true);
            btnCancle->setText(QStringLiteral("取消"));
            btnCancle->setStyleSheet(
                QStringLiteral("QPushButton {font: 18px;color:#FFFFFF;padding-bottom: 3px;\n border-image: "
                               "url(:/new/icon/image/ensure.png);}\nQPushButton:pressed {border-image: "
                               "url(:/new/icon/image/ensure_s.png);}"));
            verticalLayout->addWidget(btnCancle, 0, Qt::AlignHCenter);
            // Expands below the button, so the spare height is divided between top and bottom
            // instead of all lying above the content.
            verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        }
    }

private:
    // Makes one label of the text row. The fixed height of 30 lines the three up despite their
    // different fonts, and leaves the later adjustSize() calls only the width to change.
    static QLabel* rowLabel(QWidget* page, const char* name, const QString& style, const QString& text)
    {
        auto* label = new QLabel(page);
        label->setObjectName(QLatin1String(name));
        label->setFixedHeight(30);
        label->setStyleSheet(style);
        label->setText(text);
        return label;
    }
};
