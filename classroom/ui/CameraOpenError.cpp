/*
 * Builds a fixed-size notice in code and turns a click on its button into signal_setting. The
 * constructor lays out the widgets, gives the window to a WindowHandler, to which background
 * painting and native events are then passed, and last links the button's slot by name. Choosing
 * one of the three texts fills both lines and also reports the device error, so the owner picks
 * one text per occurrence, sets the two error properties and then shows the dialog.
 */
#include "CameraOpenError.h"

#include "ClassroomUiResources.h"
#include "ResourceNames.h"
#include "WindowHandler.h"
#include "reportLog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

CameraOpenError::CameraOpenError(QWidget* parent)
    : CDialogBase(parent)
{
    ClassroomUiResources::init();
    QVBoxLayout* root = buildForm();
    setWindowFlags(windowFlags() | Qt::Tool);
    m_handler = new WindowHandler(this, root, WindowHandler::AttachNone);
    m_handler->setWindowFramelessFlags(0, false);
    connect(m_handler, &WindowHandler::closeClicked, this, &QWidget::close);
    QFont font = QApplication::font();
    font.setPixelSize(18);
    for (QLabel* line : { m_first, m_second }) {
        line->adjustSize();
        line->setFont(font);
        line->setStyleSheet(QStringLiteral("color: rgba(89, 104, 118, 1);"));
    }
    // Links the clicked signal of the child named btn_set to on_btn_set_clicked by matching names.
    // It has to follow buildForm, which creates and names that child; renaming either side drops
    // the link without a compile error.
    QMetaObject::connectSlotsByName(this);
}

QVBoxLayout* CameraOpenError::buildForm()
{
    setObjectName(QStringLiteral("CameraOpenError"));
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(514, 250);
    auto* root = new QVBoxLayout(this);
    root->setObjectName(QStringLiteral("rootLayout"));
    root->setSpacing(0);
    root->setContentsMargins(0, 15, 15, 0);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("verticalWidget"));
    auto* verticalLayout = new QVBoxLayout(content);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(24, 22, 24, 30);
    verticalLayout->setSpacing(0);

    auto* titleRow = new QWidget(content);
    titleRow->setFixedHeight(30);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    auto* icon = new QLabel(titleRow);
    icon->setObjectName(QStringLiteral("label_2"));
    icon->setFixedSize(24, 23);
    icon->setPixmap(QPixmap(QLatin1String(ResourceNames::ThemeTipIcon)));
    icon->setScaledContents(true);
    auto* title = new QLabel(QStringLiteral("Notice"), titleRow);
    title->setObjectName(QStringLiteral("label_3"));
    title->setStyleSheet(QStringLiteral("font: 20px; font-weight:600; color: #596876;"));
    auto* subtitle = new QLabel(QStringLiteral("提示"), titleRow);
    subtitle->setObjectName(QStringLiteral("label"));
    subtitle->setStyleSheet(QStringLiteral("font: 14px; font-weight:600; \ncolor: #AAB1B9;\npadding-top:2px;"));
    titleLayout->addWidget(icon);
    titleLayout->addWidget(title);
    titleLayout->addWidget(subtitle);
    titleLayout->addStretch();
    verticalLayout->addWidget(titleRow);

    m_first = new QLabel(QStringLiteral("label_first"), content);
    m_first->setObjectName(QStringLiteral("label_first"));
    m_second = new QLabel(QStringLiteral("label_second"), content);
    m_second->setObjectName(QStringLiteral("label_second"));
    // The two labels read as one paragraph: the upper text sits at the bottom of its label, the
    // lower at the top of its own. Of the 250 pixels of height, margins take 15, 22 and 30, the
    // title row 30, the gap 12 and the button 40, which leaves 101 for the labels to share
    // equally.
    m_first->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_second->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    verticalLayout->addSpacing(12);
    verticalLayout->addWidget(m_first, 1);
    verticalLayout->addWidget(m_second, 1);

    m_button = new QPushButton(QStringLiteral("去设置"), content);
    m_button->setObjectName(QStringLiteral("btn_set"));
    m_button->setFixedSize(140, 40);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton {font: 18px;color:#FFFFFF;padding-bottom: 3px;\n border-image: url(%1);}\n"
                       "QPushButton:pressed {border-image: url(%2);}")
            .arg(QLatin1String(ResourceNames::EnsureButton), QLatin1String(ResourceNames::EnsureButtonPressed)));
    verticalLayout->addWidget(m_button, 0, Qt::AlignHCenter);
    root->addWidget(content);
    return root;
}

// Reports event at every call, whether or not the dialog is shown afterwards, so calling it again
// just to refresh the texts would count as another error.
void CameraOpenError::setTexts(const QString& first, const QString& second, const QString& event)
{
    m_first->setText(first);
    m_second->setText(second);
    reportLog::qos(QStringLiteral("app_device"), event);
}

void CameraOpenError::setMicText()
{
    setTexts(QStringLiteral("检测到当前麦克风异常，为不影响上课，建议您"),
        QStringLiteral("在“麦克风”设置中更换下麦克风。"), QStringLiteral("mic_error"));
}

void CameraOpenError::setCameraText()
{
    setTexts(QStringLiteral("检测到当前摄像头异常，为不影响上课，建议您"),
        QStringLiteral("在“摄像头”设置中更换下摄像头。"), QStringLiteral("camera_error"));
}

// The sentence is split by hand, here in the middle of a word, because the labels do not wrap; a
// changed text has to be divided between the two lines again.
void CameraOpenError::setMicAndCameraText()
{
    setTexts(QStringLiteral("检测到当前麦克风和摄像头均异常，为不影响上"),
        QStringLiteral("课，建议您更换麦克风与摄像头。"), QStringLiteral("mic_camera_error"));
}

// The properties are read at the click, so they may be set at any time before it; one that was
// never set reads as false. The camera flag goes first in the signal, the microphone flag second.
void CameraOpenError::on_btn_set_clicked()
{
    close();
    reportLog::localUIClicked(QStringLiteral("device_error_to_setting"));
    emit signal_setting(property("cam_error").toBool(), property("mic_error").toBool());
}

void CameraOpenError::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void CameraOpenError::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool CameraOpenError::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
