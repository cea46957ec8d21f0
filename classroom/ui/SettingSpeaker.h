#pragma once
#include <QWidget>

class QLabel;
class Ui_SettingSpeaker;
class ViewInSettingSpeaker;

// The device settings' speaker page: a button starts and stops the looping test sound, the strip above it
// animates while the sound plays.
class SettingSpeaker : public QWidget
{
    Q_OBJECT
public:
    explicit SettingSpeaker(QWidget* parent = nullptr);
    ~SettingSpeaker() override;

    void initPlayBtnUI();
    void playstatusChanged();
    // Stops the sound when it plays (leaving the page).
    void stopPlaySound();

    ViewInSettingSpeaker* levelView() const;
    QLabel* playIcon() const { return m_icon; }
    QLabel* playText() const { return m_text; }

public slots:
    void on_pushButton_playMP3_clicked();

private:
    Ui_SettingSpeaker* ui;
    QLabel* m_icon;
    QLabel* m_text;
};
