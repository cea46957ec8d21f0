/*
 * Asks whether to quit and reports which way the user answered. Each of the three exits, the
 * frame's close signal, the quit button and the cancel button, first sends its own report and then
 * ends the dialog. Closing and cancelling both reject, so only the reports tell them apart.
 */
#include "DialogEnsureExist.h"

#include "ResourceNames.h"
#include "Ui_DialogEnsureExist.h"
#include "Util.h"
#include "WindowHandler.h"
#include "reportLog.h"

DialogEnsureExist::DialogEnsureExist(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogEnsureExist)
{
    using namespace ResourceNames::Img;
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachPopWindow);
    m_handler->setWindowFramelessFlags(0, false);

    // Written with its full namespace because a plain "exit" would also match the C library
    // function and be ambiguous, in spite of the using directive.
    setWidgetBackgroundImage(ui->label_exit, ResourceNames::Img::exit);
    setWidgetBackgroundImage(ui->btn_cancel, btn_update_later_n, btn_update_later_n, btn_update_later_s);
    setWidgetBackgroundImage(ui->btn_quit, btn_update_n, btn_update_n, btn_update_s);

    connect(m_handler, &WindowHandler::closeClicked, this, [this] {
        // The report strings begin with DialogEnsureExit, which differs from the class name;
        // search for that spelling when matching reports.
        reportLog::localUIClicked(QStringLiteral("DialogEnsureExit-close"));
        reject();
    });
    connect(ui->btn_quit, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("DialogEnsureExit-quit"));
        accept();
    });
    connect(ui->btn_cancel, &QPushButton::clicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("DialogEnsureExit-cancel"));
        reject();
    });
}

DialogEnsureExist::~DialogEnsureExist()
{
    delete ui;
}

void DialogEnsureExist::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogEnsureExist::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogEnsureExist::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
