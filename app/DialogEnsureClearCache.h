/*
 * Declares a confirmation dialog whose three texts the caller sets, with painting and native
 * events overridden to go through its window handler.
 */
#pragma once
#include "CDialogBase.h"

class Ui_DialogEnsureClearCache;
class WindowHandler;

// One-button confirmation with a notice and a grey tip: accepted = continue, rejected = closed.
class DialogEnsureClearCache : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogEnsureClearCache(QWidget* parent = nullptr);
    ~DialogEnsureClearCache() override;

    void setNoticeText(QString text);
    void setTipsText(QString text);
    void setButtonText(QString text);

    WindowHandler* windowHandler() const { return m_handler; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    // Allocated in the constructor and deleted in the destructor, so it is valid for the dialog's
    // whole life.
    Ui_DialogEnsureClearCache* ui;
    WindowHandler* m_handler;
};
