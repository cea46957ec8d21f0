/*
 * Builds a confirmation window whose frame, background and native messages are delegated to a
 * WindowHandler. The constructor sets up the widgets first, because the handler needs the root
 * layout and the images need their labels. The button accepts the dialog and the handler's close
 * signal closes it, while the setters only replace texts.
 */
#include "DialogEnsureClearCache.h"

#include "ResourceNames.h"
#include "Ui_DialogEnsureClearCache.h"
#include "Util.h"
#include "WindowHandler.h"

DialogEnsureClearCache::DialogEnsureClearCache(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogEnsureClearCache)
{
    using namespace ResourceNames::Img;
    ui->setupUi(this);
    // Set before the dialog is first shown: in Qt, changing the window flags of a visible widget
    // hides it.
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::Tool);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachPopWindow);
    m_handler->setWindowFramelessFlags(0, false);

    setWidgetBackgroundImage(ui->label, tip_1);
    setWidgetBackgroundImage(ui->btn_continue, btn_update_n, btn_update_n, btn_update_s);

    connect(m_handler, &WindowHandler::closeClicked, this, &QDialog::close);
    connect(ui->btn_continue, &QPushButton::clicked, this, &QDialog::accept);
}

DialogEnsureClearCache::~DialogEnsureClearCache()
{
    delete ui;
}

void DialogEnsureClearCache::setNoticeText(QString text)
{
    ui->label_4->setText(text);
}

void DialogEnsureClearCache::setTipsText(QString text)
{
    ui->label_5->setText(text);
}

void DialogEnsureClearCache::setButtonText(QString text)
{
    ui->btn_continue->setText(text);
}

void DialogEnsureClearCache::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogEnsureClearCache::showEvent(QShowEvent* event)
{
    // The mask is requested before the base class handles the show event.
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogEnsureClearCache::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
