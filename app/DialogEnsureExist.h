/*
 * Declares the quit confirmation, which has no setters: its content is fixed at construction and
 * the caller needs only the modal result.
 */
#pragma once
#include "CDialogBase.h"

class Ui_DialogEnsureExist;
class WindowHandler;

// The quit question: modal result 1 quits, 0 stays.
class DialogEnsureExist : public CDialogBase
{
    Q_OBJECT
public:
    explicit DialogEnsureExist(QWidget* parent = nullptr);
    ~DialogEnsureExist() override;

    WindowHandler* windowHandler() const { return m_handler; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    // Owned by the dialog and deleted in its destructor.
    Ui_DialogEnsureExist* ui;
    WindowHandler* m_handler;
};
