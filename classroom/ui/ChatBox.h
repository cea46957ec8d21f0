#pragma once
#include "ChatMsgData.h"
#include "MemberRole.h"

#include <QWidget>

#include <vector>

struct ClassInfo;
class CustomSendMessageButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The classroom's chat panel: the list of chat lines (the teacher's, the student's own and the support staff's),
// an input line and a send button below it, and an empty-state picture with a text until the first line shows.
// What the student sends goes into the class and shows at once as an own line.
class ChatBox : public QWidget
{
    Q_OBJECT
public:
    explicit ChatBox(QWidget* parent = nullptr);

    void setChatBoxWH(int width, int height);
    void setPosition();
    void setStyle();
    // The skinned look; background is a style-sheet fragment.
    void themeStyle(const QString& background);
    void addMessage(QString text, MemberRole role);
    // The room's whole chat as the signalling line hands it over on every entry: lines already shown are not
    // shown again. Returns the first line of messages that was added (messages.size() when none was).
    std::size_t showRoomChat(const std::vector<ChatMsgData>& messages);
    // Sends a text into the class (nothing for an empty text, or before the class information is known).
    void sendChatMsg(const QString& text);
    // The student picture of own lines added from now on.
    void setStudentPhoto(bool boy);
    void setClassInfo(const ClassInfo* info);
    void clearChatMessage();

    static constexpr int MaxTextLength = 150;

    // Observations.
    CustomSendMessageButton* sendButton() const { return m_sendButton; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QListWidget* chatList() const { return m_chatList; }
    QLabel* emptyImage() const { return m_emptyImage; }
    QLabel* emptyText() const { return m_emptyText; }
    bool hasText() const { return m_hasText; }

public slots:
    void slot_lineEdit_textChanged();
    void slot_lineEdit_keyPressEnter();
    void slot_chatList_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void slot_btn_SendMessage_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_hasText = false;
    const ClassInfo* m_classInfo = nullptr;
    int m_width = 0;
    int m_height = 0;
    CustomSendMessageButton* m_sendButton;
    QLineEdit* m_lineEdit;
    QListWidget* m_chatList;
    QLabel* m_emptyImage;
    QLabel* m_emptyText;
    bool m_studentPhoto = false;
    std::vector<ChatMsgData> m_shown; // the rows' lines in order, as cut for their rows
};
