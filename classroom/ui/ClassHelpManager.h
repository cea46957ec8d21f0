#pragma once
#include "ClassHelpIssue.h"
#include "TobrinHelpImpl.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

class DialogClassHelp;
class DialogClassHelpResolved;
class DialogClassHelpSended;
class DialogMessageBox;
class QPushButton;
class QWidget;

// Base address of the classroom gateway's help service: the configured "learning" service, read until found.
QString classRoomHelpDomain();
// Forgets the cached address (tests that point the configuration elsewhere).
void resetClassRoomHelpDomain();
// A set of chosen issues in and out of a QVariant map (keys as decimal numbers).
QMap<QString, QVariant> _mapInt_mapString(const QMap<int, QString>& ids);
QMap<int, QString> _mapString_mapInt(const QMap<QString, QVariant>& ids);

// The help desk behind the classroom's help button: sends a request and its cancellation to the classroom
// gateway, owns the four help popups and the cancel confirmation, and keeps them in step with the student's help
// state, which it changes after its own requests and the class-events poll changes from outside.
class ClassHelpManager : public QObject
{
    Q_OBJECT
public:
    using Catalogue = std::map<QString, std::vector<ClassHelpIssue>>;

    ClassHelpManager(QWidget* parent, QPushButton* helpButton, Tobrin_Help_Impl& studentHelp);
    ~ClassHelpManager() override;

    void setClassRoomInfo(const QString& userId, const QString& classId, const QString& authorization);
    void setHelpIssueList(const Catalogue& issues);
    // The popup that fits the student's status.
    void showUI();
    // Follows a change of the student's status (after a request, or from the class-events poll).
    void refreshStudentHelpStatus();
    void clearInfo();
    void closeAllWindowByKillFocus();

    void sendRequestHelp(const QMap<int, QString>& ids);
    void sendCancelHelp(const QMap<int, QString>& ids);

    DialogClassHelp* issueList() const { return m_dialogClassHelp; }
    DialogClassHelpSended* sentList() const { return m_dialogSended; }
    DialogClassHelpResolved* resolvedNotice() const { return m_dialogResolved; }
    DialogClassHelpResolved* cancelledNotice() const { return m_dialogCancelled; }
    DialogMessageBox* cancelConfirmation() const { return m_cancelBox; }
    const Catalogue& catalogue() const { return m_issues; }
    QString classId() const { return m_classId; }

signals:
    void signal_sendRequestHelpResult(bool isSuccess, QMap<int, QString> ids);
    void signal_sendCancelHelpResult(bool isSuccess);

public slots:
    void slot_sendHelpToServer(QMap<int, QString> ids);
    void slot_sendRequestHelpResult(bool isSuccess, QMap<int, QString> ids);
    void slot_cancelHelpToServer(QMap<int, QString> _ids);
    void slot_sendCancelHelpResult(bool isSuccess);

private:
    void onCountDownEnd(DialogClassHelpResolved* notice);
    bool anyPopupOpen() const;
    void onCancelConfirmed();
    // POSTs the status with the chosen issues; done gets whether the gateway answered 200.
    void postHelpStatus(const QString& status, const QMap<int, QString>& ids, bool cancel, const char* operation,
        std::function<void(bool)> done);

    Catalogue m_issues;
    DialogClassHelp* m_dialogClassHelp = nullptr;
    DialogClassHelpResolved* m_dialogResolved = nullptr;
    DialogClassHelpResolved* m_dialogCancelled = nullptr;
    DialogMessageBox* m_cancelBox = nullptr;
    Tobrin_Help_Impl& m_studentHelp;
    QString m_userId;
    QString m_classId;
    QString m_authorization;
    DialogClassHelpSended* m_dialogSended = nullptr;
};
