#pragma once
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;
class CustomPopWindowBtn;

// The child chooser bubble under the class list's switch-child button: one radio button per remembered child.
class DialogChooseChild : public QWidget
{
    Q_OBJECT
public:
    explicit DialogChooseChild(QWidget* parent = nullptr);

    // Builds the radio buttons on the first call (later calls keep them), then shows the bubble.
    void ShowLayout_ChooseChild(QList<QPair<QString, QString>> children);
    void setShowChild(const QList<QPair<QString, QString>>& children);
    QString selectedId() const { return m_selectedId; }
    QList<QAbstractButton*> radioButtons() const;
    CustomPopWindowBtn* confirmButton() const { return m_ok; }

signals:
    void signal_choosechild_ok();

public slots:
    void onButtonClicked(QAbstractButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void confirm();

    QWidget* m_area = nullptr;
    CustomPopWindowBtn* m_ok = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QButtonGroup* m_group = nullptr;
    QString m_selectedId;
    QMap<QAbstractButton*, QString> m_ids;
};
