#include "ClassHelpManager.h"

#include <QWidget>

ClassHelpManager::ClassHelpManager(QWidget* parent, QPushButton* helpButton, Tobrin_Help_Impl& studentHelp)
    : QObject(parent)
    , m_helpButton(helpButton)
    , m_studentHelp(studentHelp)
{ }

void ClassHelpManager::setClassRoomInfo(const QString& userId, const QString& classId, const QString& authorization)
{
    m_userId = userId;
    m_classId = classId;
    m_authorization = authorization;
}
