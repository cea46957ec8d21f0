#pragma once
#include "CDialogBase.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

class QPropertyAnimation;
class RotateWidget;
class SoundPlayer;

// The folder of the effects' sounds: the application folder + "/../Resources/web/effects".
QString GetEffectFileDir();

// The star reward over the main window: a sound plays, a big star grows in the middle, flies along a curve into
// the slot of the new star in a copy of the classroom's star row, the row brightens and, at the fifth star, all
// five wobble; then the dialog closes. The row's own stars are hidden while the dialog lives.
class DialogStartEffects : public CDialogBase
{
    Q_OBJECT
public:
    // Index of the star being awarded; 4 is the fifth and last.
    enum TYPE : int { TYPE_STAR_1 = 0, TYPE_STAR_2, TYPE_STAR_3, TYPE_STAR_4, TYPE_STAR_5 };
    enum Stage : int { StageIdle = 0, StageGrowing = 2, StageFlying = 3 };

    // attachWidget is the star row, a widget whose layout holds one star widget per item.
    DialogStartEffects(QWidget* parent, const QWidget* attachWidget, int type);
    ~DialogStartEffects() override;

    void startEffect();
    void autoReTransformAnimation();
    void autoReposPosition() override;

    // The widget's rectangle in the coordinates of its window; empty for no widget.
    static QRect _geometryFromAttachWidget(const QWidget* widget);

    // Multiplies the grow, flight and wobble durations of effects started afterwards (1 unless set).
    static void setDurationScale(double scale);

    static constexpr int GrowMs = 2000;
    static constexpr int FlightMs = 400;
    static constexpr int WobbleMs = 500;

    // Observations.
    int starIndex() const { return m_type; }
    const QWidget* starRoot() const { return m_attach; }
    int stage() const { return m_stage; }
    QWidget* bigStar() const { return m_bigStar; }
    QWidget* container() const { return m_container; }
    const QList<RotateWidget*>& copiedStars() const { return m_copied; }
    RotateWidget* targetStar() const { return m_target; }
    QPropertyAnimation* growAnimation() const { return m_grow; }
    QPropertyAnimation* moveAnimation() const { return m_move; }
    const QPixmap& lightStar() const { return m_light; }
    const QPixmap& greyStar() const { return m_grey; }
    QString soundFile() const { return m_soundFile; }
    const SoundPlayer* player() const { return m_player; }

signals:
    void signal_startMoveAnimation();
    void signal_animationFinished();

public slots:
    void slot_lottieAnimationCurFrameChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect containerGeometry() const;
    QPoint centre() const;
    QRect grownStarGeometry() const;
    void onGrowFinished();
    void onFlightValueChanged();
    void land();
    void showRowStars();
    void stopSound();

    TYPE m_type;
    int m_stage = StageIdle;
    QPointer<const QWidget> m_attach;
    QList<QPointer<QWidget>> m_rowStars;
    RotateWidget* m_target = nullptr;
    QWidget* m_container = nullptr;
    QList<RotateWidget*> m_copied;
    QWidget* m_bigStar = nullptr;
    QPropertyAnimation* m_grow = nullptr;
    QPropertyAnimation* m_move = nullptr;
    QPixmap m_light;
    QPixmap m_grey;
    SoundPlayer* m_player = nullptr;
    QString m_soundFile;
};
