/*
 * Builds the column of widgets common to the error pages from a small description of what differs.
 * setupPage creates the widgets, stores the description and ends by calling retranslateUi, which
 * sets the texts from that stored copy. The widgets are children of the page and are deleted with
 * it; the form only keeps pointers to them.
 */
#pragma once
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// What tells the web error pages apart.
struct WebErrorPageSpec
{
    // Copying the struct copies this pointer and text, not their characters, so both must outlive
    // the form. String literals do.
    const char* name; // the page's object name and translation context
    QSize size;
    QString picture; // resource path of the page's picture
    int textWidth;
    const char* text;
};

// Form shared by the web error pages: a picture, a line of text and the reload button.
class Ui_WebErrorPage
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QPushButton* btnReload = nullptr;

    void setupPage(QWidget* page, const WebErrorPageSpec& spec)
    {
        // A name the page already has is kept.
        if (page->objectName().isEmpty())
            page->setObjectName(spec.name);
        page->resize(spec.size);
        page->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // This spacer and the last one both expand, sharing the spare height so that the content
        // stays centred. The fixed parts take 300 + 16 + 28 + 40 + 40 = 424 pixels before margins
        // and layout spacing.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        label = new QLabel(page);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedSize(300, 300);
        label->setStyleSheet(QStringLiteral("border-image: url(%1);\nbackground:transparent;").arg(spec.picture));
        verticalLayout->addWidget(label, 0, Qt::AlignHCenter);
        verticalLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed));

        label_2 = new QLabel(page);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setFixedSize(spec.textWidth, 28);
        label_2->setAlignment(Qt::AlignCenter);
        label_2->setStyleSheet(
            QStringLiteral("font-size:20px;\nfont-weight:400;\ncolor:rgba(255,255,255,1);\nbackground:transparent;\n"));
        verticalLayout->addWidget(label_2, 0, Qt::AlignHCenter);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));

        btnReload = new QPushButton(page);
        btnReload->setObjectName(QStringLiteral("btnReload"));
        btnReload->setFlat(true);
        btnReload->setFixedSize(140, 40);
        btnReload->setStyleSheet(
            QStringLiteral("QPushButton {font: 18px;color:#FFFFFF;padding-bottom: 3px;background:transparent;\n"
                           " border-image: url(:/new/icon/image/ensure.png);}\n"
                           "QPushButton:pressed {border-image: url(:/new/icon/image/ensure_s.png);}"));
        verticalLayout->addWidget(btnReload, 0, Qt::AlignHCenter);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        // Must come before retranslateUi, which reads the name and text from m_spec.
        m_spec = spec;
        retranslateUi(page);
    }

    // Can be called again after a language change, but only once setupPage has run, since the
    // widget pointers are null until then.
    void retranslateUi(QWidget* page)
    {
        page->setWindowTitle(QCoreApplication::translate(m_spec.name, "Form"));
        label->setText(QString());
        label_2->setText(QCoreApplication::translate(m_spec.name, m_spec.text));
        btnReload->setText(QCoreApplication::translate(m_spec.name, "重新加载"));
    }

private:
    WebErrorPageSpec m_spec {};
};
