#pragma once
#include "ClassHelpIssue.h"
#include "DialogHelpBase.h"

#include <QMap>
#include <QString>

#include <map>
#include <vector>

class Ui_ClassHelp;

// The help issue list: the catalogue's issues by help type, each tickable, and the send button, enabled while
// an issue is ticked and nothing is being sent.
class DialogClassHelp : public DialogHelpBase
{
    Q_OBJECT
public:
    DialogClassHelp(QWidget* parent, QPushButton* anchor);
    ~DialogClassHelp() override;

    // 0 idle (every tick cleared), 1 sending.
    void setHelpStatus(int status);
    void setHelpIssueList(const std::map<QString, std::vector<ClassHelpIssue>>& issues);
    void autoEnableSendBtnStatus();

    int helpStatus() const { return m_helpStatus; }
    QMap<int, QString> selection() const { return m_selection; }
    Ui_ClassHelp* form() const { return ui; }

signals:
    void signal_sendHelp(QMap<int, QString> ids);

private slots:
    void slot_issueClicked(bool checked);
    void slot_sendClicked();

private:
    Ui_ClassHelp* ui;
    QMap<int, QString> m_selection;
    int m_helpStatus = 0;
};
