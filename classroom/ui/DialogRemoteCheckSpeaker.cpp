/*
 * Asks the user whether a test sound can be heard and reports the answer by signal. The
 * constructor wires the buttons and schedules the sound; the OK and cancel buttons emit their
 * signal and then close, while the caption's button just closes. Painting and native window
 * messages are passed to the window handler.
 */
#include "DialogRemoteCheckSpeaker.h"

#include "ClassroomUiResources.h"
#include "Ui_DialogRemoteCheckSpeaker.h"
#include "WindowHandler.h"

#include <QTimer>

DialogRemoteCheckSpeaker::DialogRemoteCheckSpeaker(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogRemoteCheckSpeaker)
{
    ClassroomUiResources::init();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachPopWindow);
    m_handler->setWindowFramelessFlags(0, false);
    connect(m_handler, &WindowHandler::closeClicked, this, &QWidget::close);
    connect(ui->btn_cancel, &QPushButton::clicked, this, [this] {
        emit signal_clickedBtnCancel();
        close();
    });
    connect(ui->btn_ok, &QPushButton::clicked, this, [this] {
        emit signal_clickedBtnOk();
        close();
    });
    // Runs once control is back in the event loop, after the constructor has finished. The label
    // is the timer's context, so nothing is called if it is destroyed first.
    QTimer::singleShot(0, ui->label_speaker, &ViewInSettingSpeaker::start);
}

DialogRemoteCheckSpeaker::~DialogRemoteCheckSpeaker()
{
    delete ui;
}

void DialogRemoteCheckSpeaker::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogRemoteCheckSpeaker::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogRemoteCheckSpeaker::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
