/*
 * Keeps the four values of the class and hands them back in a signal when reload is clicked.
 */
#include "FrameNARoomCrashed.h"

#include "ClassroomUiResources.h"
#include "Ui_FrameNARoomCrashed.h"

FrameNARoomCrashed::FrameNARoomCrashed(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui_FrameNARoomCrashed)
{
    ClassroomUiResources::init();
    ui->setupUi(this);
    // The members are read at the click, so the latest setClassRoomInfo counts; before the first
    // call the strings are empty.
    connect(ui->btn_reload, &QPushButton::clicked, this,
        [this] { emit signal_reEnterNAClassRoom(m_type, m_userId, m_classId, m_authorization); });
    connect(ui->btnExitRoom, &QPushButton::clicked, this, &FrameNARoomCrashed::signal_exitNARoom);
}

FrameNARoomCrashed::~FrameNARoomCrashed()
{
    delete ui;
}

void FrameNARoomCrashed::setClassRoomInfo(
    const QString& type, const QString& userId, const QString& classid, const QString& authorization)
{
    m_type = type;
    m_userId = userId;
    m_classId = classid;
    m_authorization = authorization;
}
