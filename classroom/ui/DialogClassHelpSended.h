#pragma once
#include "DialogHelpBase.h"

#include <QMap>
#include <QString>

class QVBoxLayout;
class Ui_ClassHelpSended;

// The open help request: a scrolling "on the way" notice, the issues sent and the button that cancels it.
class DialogClassHelpSended : public DialogHelpBase
{
    Q_OBJECT
public:
    DialogClassHelpSended(QWidget* parent, QPushButton* anchor);
    ~DialogClassHelpSended() override;

    void setSendHelpList(const QMap<int, QString>& issues);
    // The cancel button is enabled exactly at 0 (1: a cancellation is on its way).
    void setCancelStatus(int status);

    Ui_ClassHelpSended* form() const { return ui; }
    QWidget* listWidget() const { return m_list; }
    QVBoxLayout* listLayout() const { return m_listLayout; }

signals:
    void signal_cancelHelp(QMap<int, QString> ids);

private:
    Ui_ClassHelpSended* ui;
    QMap<int, QString> m_issues;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
};
