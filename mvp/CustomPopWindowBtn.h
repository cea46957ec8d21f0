#pragma once
#include <QPushButton>
#include <QSize>
#include <QString>

// A push button whose style and size follow the mouse: normal, hover and pressed styles, normal and hover sizes.
class CustomPopWindowBtn : public QPushButton
{
    Q_OBJECT
public:
    struct parameter
    {
        QString normalStyle;
        QString hoverStyle;
        QString pressedStyle;
        QSize normalSize;
        QSize hoverSize;
    };

    explicit CustomPopWindowBtn(QWidget* parent = nullptr);
    ~CustomPopWindowBtn() override;

    // Keeps the looks, fixes the button to the normal size and applies the normal style.
    void setBtnParameter(const parameter& value);
    // Fixes the button to size; the kept sizes stay.
    void setPushButtonSize(const QSize& size);
    // A soft orange drop shadow under the button.
    void setDropShadowEffect();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void apply(const QSize& size, const QString& style);

    parameter m_parameter;
    bool m_hasParameter = false;
};
