#pragma once
#include <QFont>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QWidget>

class CustomStudentPhotoWidget;

// One row of the chat panel: a rounded translucent bubble with white text and a round avatar beside it; the
// student's own lines on the right, the teacher's and the support staff's on the left under a small role label.
// The row's height is computed from the text (fontRect) before the row is shown.
class ChatMessage : public QWidget
{
    Q_OBJECT
public:
    enum User_Type { User_Me = 0, User_Teacher = 1, User_Fireman = 2 };

    explicit ChatMessage(QWidget* parent = nullptr);
    ~ChatMessage() override;

    // Which of the two student pictures an own line shows; used by the next setText.
    void setStudentPhoto(bool boy);
    // Lays the message out for the widget's current width; returns the row size.
    QSize fontRect(QString text, bool left);
    // The text block's size in the bubble: always 170 wide, 30 high for a text narrower than that.
    QSize getRealString(QString text);
    void setText(QString text, QSize size, User_Type type);

    static constexpr int TextWidth = 170;
    // The longest text a row shows; a longer one is cut there and ends in CutMark.
    static constexpr int MaxChars = 2000;
    static constexpr QChar CutMark = QChar(0x2026);
    static QString cutText(const QString& text);

    // Observations.
    QString text() const { return m_msg; }
    User_Type userType() const { return m_userType; }
    QRect leftBubble() const { return m_leftBubble; }
    QRect rightBubble() const { return m_rightBubble; }
    QRect teacherLabelArea() const { return m_teacherLabel; }
    QRect firemanLabelArea() const { return m_firemanLabel; }
    CustomStudentPhotoWidget* leftAvatar() const { return m_leftAvatar; }
    CustomStudentPhotoWidget* rightAvatar() const { return m_rightAvatar; }
    const QFont& bubbleFont() const { return m_font; }
    // The font of the role label.
    static QFont labelFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_msg;
    QStaticText m_laidOut;
    User_Type m_userType = User_Me;
    int m_textWidth = TextWidth;
    QRect m_leftBubble;
    QRect m_rightBubble;
    QRect m_leftText;
    QRect m_rightText;
    QRect m_teacherLabel;
    QRect m_firemanLabel;
    QFont m_font;
    bool m_boy = true;
    CustomStudentPhotoWidget* m_leftAvatar;
    CustomStudentPhotoWidget* m_rightAvatar;
};
