#pragma once
#include "ClassHelpIssue.h"
#include "TobrinHelpImpl.h"

#include <QObject>
#include <QString>

#include <map>
#include <vector>

class QPushButton;
class QWidget;

// The help-request flow behind the help button. Least form until the real help manager arrives here: it keeps the
// class information and counts what the screen asks of it.
class ClassHelpManager : public QObject
{
    Q_OBJECT
public:
    ClassHelpManager(QWidget* parent, QPushButton* helpButton, Tobrin_Help_Impl& studentHelp);

    void showUI() { ++m_shown; }
    void refreshStudentHelpStatus() { }
    void setClassRoomInfo(const QString& userId, const QString& classId, const QString& authorization);
    void clearInfo() { m_studentHelp.issues.clear(); }
    void setHelpIssueList(std::map<QString, std::vector<ClassHelpIssue>> issues) { m_issues = std::move(issues); }

    int shownCount() const { return m_shown; }
    QString classId() const { return m_classId; }

private:
    QPushButton* m_helpButton;
    Tobrin_Help_Impl& m_studentHelp;
    std::map<QString, std::vector<ClassHelpIssue>> m_issues;
    QString m_userId;
    QString m_classId;
    QString m_authorization;
    int m_shown = 0;
};
