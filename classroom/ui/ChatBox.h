#pragma once
#include "MemberRole.h"

#include <QStringList>
#include <QWidget>

struct ClassInfo;
class QLabel;

// The chat area of the classroom. Least form until the real chat box arrives here: it keeps the messages as
// texts and lays out its empty-state picture.
class ChatBox : public QWidget
{
    Q_OBJECT
public:
    explicit ChatBox(QWidget* parent = nullptr);

    void setChatBoxWH(int w, int h);
    void themeStyle(const QString& colour);
    void setClassInfo(const ClassInfo* info) { m_classInfo = info; }
    void clearChatMessage() { m_messages.clear(); }
    void setStudentPhoto(bool male) { m_male = male; }
    void addMessage(QString text, MemberRole role);
    void sendChatMsg(QString text);

    QLabel* emptyImage() const { return m_emptyImage; }
    QStringList messages() const { return m_messages; }

private:
    const ClassInfo* m_classInfo = nullptr;
    bool m_male = false;
    QStringList m_messages;
    QLabel* m_emptyImage;
};
