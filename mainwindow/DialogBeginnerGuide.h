#pragma once
#include <QDialog>

// The speech bubble that introduces eye protection on the very first start; it points at the caption's
// eye-protection button.
class DialogBeginnerGuide : public QDialog
{
public:
    explicit DialogBeginnerGuide(QWidget* parent = nullptr);
    ~DialogBeginnerGuide() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
