#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The slide-area page without slides: one of three messages, a reload button after a failed download, and a
// picture over a tinted rounded background. The owner places the labels and the button.
class CustomNoPPTWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CustomNoPPTWidget(QWidget* parent = nullptr);

    void setNoClassText();
    void setLoadingText();
    void setErrorText();

    // Placed by the classroom screen.
    QLabel* m_noClassLabel;
    QLabel* m_loadingLabel;
    QLabel* m_errorLabel;
    QPushButton* m_reloadButton;
    // Written by the skin.
    QString m_picturePath = QStringLiteral(":new/icon/image/ppt-loading.png");
    QColor m_backgroundColor = QColor(0, 0, 0, 50);

signals:
    void slot_ReloadPPTBtn();

public slots:
    void onReloadPPT() { emit slot_ReloadPPTBtn(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showOnly(QLabel* label, const QString& text);

    QFont m_labelFont;
};
