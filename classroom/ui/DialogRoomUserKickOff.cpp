/*
 * Lets a user who was removed from the room choose between quitting and retrying. The dialog takes
 * no action itself: the choice leaves as a signal for the owner to handle, and closing by the
 * caption sends neither. Painting and native window messages go to the window handler, and showing
 * the dialog raises the main window's mask.
 */
#include "DialogRoomUserKickOff.h"

#include "ClassroomUiResources.h"
#include "Ui_DialogRoomUserKickOff.h"
#include "WindowHandler.h"

DialogRoomUserKickOff::DialogRoomUserKickOff(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogRoomUserKickOff)
{
    ClassroomUiResources::init();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachNone);
    m_handler->setWindowFramelessFlags(0, false);
    connect(m_handler, &WindowHandler::closeClicked, this, &QWidget::close);
    connect(ui->btn_quit, &QPushButton::clicked, this, [this] {
        // Emitted before close(), so directly connected slots run while the dialog is still open;
        // the retry button keeps the same order.
        emit signal_clickedBtnQuit();
        close();
    });
    connect(ui->btn_retry, &QPushButton::clicked, this, [this] {
        emit signal_clickedBtnRetry();
        close();
    });
}

DialogRoomUserKickOff::~DialogRoomUserKickOff()
{
    delete ui;
}

void DialogRoomUserKickOff::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogRoomUserKickOff::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogRoomUserKickOff::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
