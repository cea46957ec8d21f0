/*
 * Shows a message with up to two buttons and announces the choice by signal. The caller fills it
 * through setTitle(), setText() and setBtnText(), where an empty title, icon or caption hides its
 * widget. Painting and native events go to the window handler.
 */
#include "DialogMessageBox.h"

#include "Ui_DialogMessageBox.h"
#include "WindowHandler.h"

DialogMessageBox::DialogMessageBox(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogMessageBox)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_handler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachNone);
    m_handler->setWindowFramelessFlags(0, false);

    connect(ui->btn_left, &QPushButton::clicked, this, [this] {
        // Emitted before close(), so directly connected slots run while the box is still open.
        emit signal_clickedBtnLeft();
        close();
    });
    connect(ui->btn_right, &QPushButton::clicked, this, [this] {
        emit signal_clickedBtnRight();
        close();
    });
}

DialogMessageBox::~DialogMessageBox()
{
    delete ui;
}

void DialogMessageBox::setTitle(const QString& title, const QString& subTitle, const QString& iconStyleSheet)
{
    ui->mainTitle->setText(title);
    ui->mainTitle->setVisible(!title.isEmpty());
    ui->secondTitle->setText(subTitle);
    ui->secondTitle->setVisible(!subTitle.isEmpty());
    ui->ico->setStyleSheet(iconStyleSheet);
    ui->ico->setVisible(!iconStyleSheet.isEmpty());
}

// Splits an overlong first line and then picks the layout from the result: left-aligned when there
// is a second line, centred when there is none.
void DialogMessageBox::setText(QString first, QString second)
{
    QString overflow;
    // A carriage return (13) takes precedence over the length limit and moves down with the text
    // after it. Without one, a first line of 30 characters keeps 24, and the other 6 go in front
    // of second.
    const int cr = first.indexOf(QChar(13));
    if (cr > 0) {
        overflow = first.mid(cr);
        first.truncate(cr);
    } else if (first.size() > FirstLineLength) {
        overflow = first.mid(FirstLineLength);
        first.truncate(FirstLineLength);
    }
    if (!overflow.isEmpty())
        second = overflow + second;
    ui->label_first->setText(first);
    ui->label_second->setText(second);

    if (!second.isEmpty()) {
        for (QLabel* line : { ui->label_first, ui->label_second }) {
            ui->verticalLayout->setAlignment(line, Qt::AlignLeft);
            line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            line->setStyleSheet(QStringLiteral("font: 18px; color:#596876;margin-left:64px;"));
        }
    } else {
        // Alignment and style are set again in both branches, so a later call with a shorter
        // message undoes the left-aligned look of an earlier one.
        for (QLabel* line : { ui->label_first, ui->label_second }) {
            ui->verticalLayout->setAlignment(line, Qt::AlignHCenter);
            line->setAlignment(Qt::AlignCenter);
        }
        ui->label_first->setStyleSheet(QStringLiteral("font: 18px; color:#596876;margin-top:15px"));
        ui->label_second->setStyleSheet(QStringLiteral("font: 18px; color:#596876;"));
    }
}

void DialogMessageBox::setBtnText(const QString& left, const QString& right)
{
    ui->btn_left->setText(left);
    ui->btn_left->setVisible(!left.isEmpty());
    ui->btn_right->setText(right);
    ui->btn_right->setVisible(!right.isEmpty());
}

void DialogMessageBox::paintEvent(QPaintEvent* event)
{
    m_handler->paintBackgroudStyleAsPopWindow(event);
}

void DialogMessageBox::showEvent(QShowEvent* event)
{
    showMainWindowMask();
    CDialogBase::showEvent(event);
}

bool DialogMessageBox::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return m_handler->nativeEvent(eventType, message, result);
}
