#pragma once
#include "MVPClassInfo.h"

#include <QWidget>
#include <memory>

class Ui_SchedulePage;

// One class card of the emergency class list: name, time, teacher photo and name, and the enter button.
class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    SchedulePage(MVPClassInfo info, QWidget* parent = nullptr);
    ~SchedulePage() override;

    void setNetworkPic(const QString& url, const QString& classId);
    Ui_SchedulePage* form() const { return ui.get(); }

signals:
    void signal_enterClassRoom(QString classId);

public slots:
    void slot_downloadReplyFinished(QString imagePath);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui_SchedulePage> ui;
    MVPClassInfo m_info;
    QString m_classId;
};
