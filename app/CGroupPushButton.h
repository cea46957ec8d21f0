#pragma once
#include <QList>
#include <QPushButton>
#include <QString>

// An image-only push button (normal, hover, pressed and inactive image) that hovers and activates together
// with the other buttons of its group. A click is the inherited clicked signal.
class CGroupPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CGroupPushButton(QWidget* parent = nullptr);
    ~CGroupPushButton() override;

    void SetGroupID(const QString& id);
    QString groupID() const { return m_groupId; }

    void setNormalImg(const QString& path);
    void setHoverdImg(const QString& path);
    void setPushedImg(const QString& path);
    void setNoActivedImg(QString path);

    void setActived(bool active);
    void setHoverd(bool hovered);
    bool isActived() const { return m_active; }
    bool isGroupHoverd() const { return m_groupHovered; }

    static void setActivedByGroupID(const QString& id, bool active);
    static void setHoverdByGroupID(const QString& id, bool hovered);

    // The path of the image the next paint draws; empty when none of the candidates loads.
    QString currentImagePath() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public:
    virtual void setHidden(bool hidden);

private:
    enum StateBit : unsigned int { PointerOver = 1, Pressed = 2 };

    QString m_groupId;
    bool m_active = false;
    bool m_groupHovered = false;
    unsigned int m_state = 0;
    QString m_normalImg;
    QString m_hoverImg;
    QString m_pushedImg;
    QString m_inactiveImg;
};

// The process-wide group registry (GUI thread only).
void addToMapGroupButtons(CGroupPushButton* button);
void removeFromMapGroupButtons(CGroupPushButton* button);
QList<CGroupPushButton*> SearchFromMapGroupButtons(const QString& id);
