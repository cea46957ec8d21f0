#pragma once
#include <QFont>
#include <QLabel>
#include <QStaticText>

// A one-line plain-text label over the video: what lies under it changes with every frame, its text seldom. The
// text is laid out once (again when text or font change) and drawn from that layout, where a label lays it out at
// every paint. Other texts (rich, several lines, other scripts) and settings paint as a label does.
class StaticTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StaticTextLabel(QWidget* parent = nullptr);
    explicit StaticTextLabel(const QString& text, QWidget* parent = nullptr);

    int layoutCount() const { return m_layoutCount; } // texts laid out, for tests

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStaticText m_static;
    QString m_laidOutText;
    QFont m_laidOutFont;
    bool m_ownFont = false; // the text is Latin and in the label's font
    int m_layoutCount = 0;
};
