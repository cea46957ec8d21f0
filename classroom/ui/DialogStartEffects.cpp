/*
 * Plays one star award as a chain of timed phases driven by m_stage: idle, growing, flying and
 * idle again. The constructor copies the star row into m_container, hides the originals and starts
 * the growth; the end of each phase is queued to a handler that moves the stage on.
 * autoReTransformAnimation builds the animation of the current stage and runs again on a resize,
 * so the same code starts a phase and refits it midway. A static list of running effects, shared
 * by the instances, decides when the original stars may be shown again.
 */
#include "DialogStartEffects.h"

#include "ClassroomUiResources.h"
#include "ResourceNames.h"
#include "RotateWidget.h"
#include "SoundPlayer.h"
#include "Util.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShowEvent>

#include <algorithm>

namespace {

// Calls a method of the main window by name (it lives in a library above this one) when it offers it.
template <typename Arg> void callMainWindow(const char* name, const char* signature, Arg arg, const char* type)
{
    // The method is looked up first, so a missing main window or method makes this do nothing. The
    // direct connection runs the call before this function returns, which keeps the address of the
    // local arg valid.
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow || mainWindow->metaObject()->indexOfMethod(signature) < 0)
        return;
    QMetaObject::invokeMethod(mainWindow, name, Qt::DirectConnection, QGenericArgument(type, &arg));
}

double g_durationScale = 1.0;

// Effects that have not ended yet; a row comes back only when the last one over it ends.
QList<const DialogStartEffects*>& runningEffects()
{
    static QList<const DialogStartEffects*> running;
    return running;
}

int scaled(int ms)
{
    // The floor of 1 keeps a tiny scale from giving a zero duration: 400 ms at scale 0.001 rounds
    // to 0 and becomes 1.
    return std::max(1, qRound(ms * g_durationScale));
}

// The reference size whose proportions the grow phase keeps.
const QSize kReference(2048, 1536);

} // namespace

QString GetEffectFileDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/web/effects");
}

void DialogStartEffects::setDurationScale(double scale)
{
    g_durationScale = scale;
}

// The two animations have no parent, so the dialog owns them and its destructor deletes them.
DialogStartEffects::DialogStartEffects(QWidget* parent, const QWidget* attachWidget, int type)
    : CDialogBase(parent)
    , m_type(static_cast<TYPE>(type))
    , m_attach(attachWidget)
    , m_grow(new QPropertyAnimation)
    , m_move(new QPropertyAnimation)
{
    ClassroomUiResources::init();
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::Tool | Qt::FramelessWindowHint);
    // On Windows a translucent background needs a frameless window, hence the flag above.
    setAttribute(Qt::WA_TranslucentBackground);
    m_light = QPixmap(QString::fromLatin1(ResourceNames::StarLight));
    m_grey = QPixmap(QString::fromLatin1(ResourceNames::StarGrey));

    m_container = new QWidget(this);
    auto* row = new QHBoxLayout(m_container);
    const QLayout* rowLayout = attachWidget ? attachWidget->layout() : nullptr;
    if (attachWidget) {
        m_container->setMinimumWidth(attachWidget->minimumWidth());
        m_container->setMaximumWidth(attachWidget->maximumWidth());
    }
    if (rowLayout) {
        row->setContentsMargins(rowLayout->contentsMargins());
        row->setSpacing(rowLayout->spacing());
        for (int i = 0; i < rowLayout->count(); ++i) {
            QWidget* star = rowLayout->itemAt(i)->widget();
            if (!star)
                continue;
            m_rowStars << star;
            star->hide();
            auto* copy = new RotateWidget(m_container);
            copy->setMinimumWidth(star->minimumWidth());
            copy->setMaximumWidth(star->maximumWidth());
            // With type 2, copies 0 and 1 are light, the rest start grey and copy 2 becomes the
            // flight's target. A type beyond the row leaves m_target null.
            copy->setImage(i < type ? m_light : m_grey);
            row->addWidget(copy);
            m_copied << copy;
            if (i == type)
                m_target = copy;
        }
    }
    m_container->setGeometry(containerGeometry());

    m_bigStar = new QWidget(this);
    m_bigStar->hide();
    // The stage is still idle, so a resize caused by this call only places the container, which
    // must already exist because resizeEvent uses it.
    autoReposPosition();

    runningEffects().append(this);
    connect(this, &QDialog::finished, this, [this] {
        runningEffects().removeAll(this);
        showRowStars();
    });
    connect(this, &DialogStartEffects::signal_startMoveAnimation, this, [this] {
        callMainWindow("slot_showFadeOutAlphaLayoutMaskClosed", "slot_showFadeOutAlphaLayoutMaskClosed(QObject*)",
            static_cast<QObject*>(this), "QObject*");
    });
    // Each phase's handlers are attached once: a rebuild of a phase (a resize) never handles its end twice.
    connect(m_grow, &QAbstractAnimation::finished, this, &DialogStartEffects::onGrowFinished, Qt::QueuedConnection);
    // Queued, so the handler runs from the event loop and not from inside the animation that is
    // just stopping.
    connect(m_move, &QAbstractAnimation::finished, this, &DialogStartEffects::land, Qt::QueuedConnection);
    connect(m_move, &QVariantAnimation::valueChanged, this, &DialogStartEffects::onFlightValueChanged);

    startEffect();
}

DialogStartEffects::~DialogStartEffects()
{
    stopSound();
    // Disconnected first, so that no signal of an animation being deleted reaches a dialog that is
    // itself being destroyed.
    m_grow->disconnect(this);
    m_move->disconnect(this);
    delete m_grow;
    delete m_move;
    // Closed or not, the classroom's own stars come back (unless a later effect plays over them).
    runningEffects().removeAll(this);
    showRowStars();
}

// The player has no parent, so it is released here. Clearing the pointer makes a second call do
// nothing, and startEffect can create a new player.
void DialogStartEffects::stopSound()
{
    if (!m_player)
        return;
    m_player->stop();
    m_player->deleteLater();
    m_player = nullptr;
}

void DialogStartEffects::startEffect()
{
    m_stage = StageIdle;
    m_bigStar->hide();
    const QString folder = GetEffectFileDir() + (m_type == TYPE_STAR_5 ? "/star2" : "/star1");
    m_bigStar->setStyleSheet(QStringLiteral("border-image:url(%1);").arg(ResourceNames::StarBig));
    stopSound();
    m_soundFile = folder + QStringLiteral("/sound.mp3");
    m_player = new SoundPlayer;
    m_player->setMedia(m_soundFile);
    m_player->setVolume(100);
    m_player->play();
    // Stage and duration are set before autoReTransformAnimation, which picks the phase by m_stage
    // and starts the animation at once.
    m_stage = StageGrowing;
    m_grow->setDuration(scaled(GrowMs));
    autoReTransformAnimation();
    m_bigStar->show();
}

QRect DialogStartEffects::_geometryFromAttachWidget(const QWidget* widget)
{
    if (!widget)
        return QRect();
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The container is 10 pixels taller than the row; the end rectangle of the flight takes the same
// 10 off again.
QRect DialogStartEffects::containerGeometry() const
{
    QRect r = _geometryFromAttachWidget(m_attach);
    r.setHeight(r.height() + 10);
    return r;
}

// QRect::right() is left + width - 1, so a dialog of 1920 x 1080 gives (959, 539).
QPoint DialogStartEffects::centre() const
{
    const QRect r = rect();
    return QPoint((r.right() - r.left()) / 2, (r.bottom() - r.top()) / 2);
}

// A square centred on the dialog, its side a third of the fitted height: a height of 900 gives a
// side of 300 and a corner 150 left of and above the centre.
QRect DialogStartEffects::grownStarGeometry() const
{
    const int h = Util_ProportionalScaleSize(kReference, size(), false).height();
    const QPoint c = centre();
    return QRect(c.x() - h / 6, c.y() - h / 6, h / 3, h / 3);
}

void DialogStartEffects::autoReTransformAnimation()
{
    m_container->setGeometry(containerGeometry());
    if (m_stage == StageGrowing) {
        // Read before stop(), because a stopped animation counts as time 0 here. A resize 800 ms
        // into the growth resumes at 800 ms.
        const int elapsed = m_grow->state() == QAbstractAnimation::Running ? m_grow->currentTime() : 0;
        m_grow->stop();
        const QPoint c = centre();
        m_grow->setTargetObject(m_bigStar);
        m_grow->setPropertyName("geometry");
        m_grow->setStartValue(QRect(c.x() - 5, c.y() - 5, 10, 10));
        m_grow->setEndValue(grownStarGeometry());
        m_grow->setEasingCurve(QEasingCurve::InBounce);
        m_grow->start();
        // Has to follow start(), which rewinds the animation to 0.
        m_grow->setCurrentTime(elapsed);
        return;
    }
    if (m_stage != StageFlying)
        return;
    const bool rebuilt = m_move->state() == QAbstractAnimation::Running;
    const int elapsed = rebuilt ? m_move->currentTime() : 0;
    m_move->stop();
    m_move->setEasingCurve(QEasingCurve::Linear);
    // Applies a pending layout now; otherwise the target copy could still report its old position.
    if (m_container->layout())
        m_container->layout()->activate();
    QRect end = m_target ? _geometryFromAttachWidget(m_target) : QRect();
    end.setHeight(end.height() - 10);
    const QRect start = grownStarGeometry();
    m_move->setTargetObject(m_bigStar);
    m_move->setPropertyName("geometry");
    m_move->setDuration(scaled(FlightMs));
    m_move->setStartValue(start);
    m_move->setEndValue(end);

    // The path joins the top-left corners of both rectangles and swings out to the left when the
    // star flies upwards. From s (800, 400) to e (400, 0), q is (500, 100) and d is 300, so the
    // control points are (-100, 250) and (500, 250).
    const QPointF s = start.topLeft();
    const QPointF e = end.topLeft();
    const QPointF q = e + 0.25 * (s - e);
    const qreal d = s.y() - q.y();
    QPainterPath path(s);
    path.cubicTo(QPointF(q.x() - 2 * d, q.y() + d / 2), QPointF(q.x(), q.y() + d / 2), e);
    // Adding 0.1 repeatedly leaves the ninth t just below 0.9, so a tenth key is set just below 1.
    // The size shrinks linearly along the way: from width 300 to 60, t = 0.5 gives 180.
    double t = 0.1;
    for (;;) {
        const QPointF at = path.pointAtPercent(std::min(t, 1.0));
        const int w = start.width() - qRound((start.width() - end.width()) * t);
        const int h = start.height() - qRound((start.height() - end.height()) * t);
        m_move->setKeyValueAt(t, QRect(qRound(at.x()), qRound(at.y()), w, h));
        if (!(t < 0.9))
            break;
        t += 0.1;
    }
    // A rebuilt flight (a resize) goes on brightening where it was and announces no second start.
    if (!rebuilt)
        setProperty("transform_progress", 0.0);
    m_move->start();
    m_move->setCurrentTime(elapsed);
    if (!rebuilt)
        emit signal_startMoveAnimation();
}

// The stage changes before the rebuild, so the same function now sets up the flight instead of the
// growth.
void DialogStartEffects::onGrowFinished()
{
    if (m_stage != StageGrowing)
        return;
    m_stage = StageFlying;
    autoReTransformAnimation();
}

// Brightening advances by 0.1 per value change, not by elapsed time: the first change sets 0, the
// next 0.1, and the cap holds it at 1.
void DialogStartEffects::onFlightValueChanged()
{
    const double v = std::min(1.0, property("transform_progress").toDouble());
    for (RotateWidget* star : qAsConst(m_copied))
        star->setRecurvetionOpacity(v);
    setProperty("transform_progress", v + 0.1);
}

void DialogStartEffects::land()
{
    if (m_stage != StageFlying)
        return;
    m_stage = StageIdle;
    m_bigStar->hide();
    // Without copies there is no wobble whose end could close the dialog, so that case ends here
    // too.
    if (m_type != TYPE_STAR_5 || m_copied.isEmpty()) {
        emit signal_animationFinished();
        close();
        return;
    }
    for (RotateWidget* star : qAsConst(m_copied)) {
        star->setImage(m_light);
        // The star is the wobble's parent, so the animation is kept when it stops and goes with
        // the star. The angle runs from 1 through -20 and 10 back to 0.
        auto* wobble = new QPropertyAnimation(star, "rotationZ", star);
        wobble->setDuration(scaled(WobbleMs));
        wobble->setStartValue(1);
        wobble->setKeyValueAt(0.4, -20);
        wobble->setKeyValueAt(0.8, 10);
        wobble->setEndValue(0);
        wobble->setEasingCurve(QEasingCurve::OutElastic);
        // The wobbles share one duration, so the last star's alone reports the end and closes the
        // dialog.
        if (star == m_copied.last()) {
            connect(
                wobble, &QAbstractAnimation::finished, this,
                [this] {
                    emit signal_animationFinished();
                    close();
                },
                Qt::QueuedConnection);
        }
        wobble->start(QAbstractAnimation::KeepWhenStopped);
    }
}

void DialogStartEffects::showRowStars()
{
    // While another effect on the same row is still running, the stars stay hidden and are left
    // for that one to show.
    for (const DialogStartEffects* other : qAsConst(runningEffects())) {
        if (other != this && other->m_attach.data() == m_attach.data())
            return;
    }
    for (const QPointer<QWidget>& star : qAsConst(m_rowStars)) {
        if (star)
            star->show();
    }
}

void DialogStartEffects::autoReposPosition()
{
    // The dialog takes the main window's rectangle, which lets window coordinates of a row in that
    // window serve as the dialog's own. Without a main window the geometry stays as it is.
    if (QWidget* mainWindow = Util_GetMainWindow())
        setGeometry(mainWindow->geometry());
}

void DialogStartEffects::slot_lottieAnimationCurFrameChanged() { }

void DialogStartEffects::resizeEvent(QResizeEvent* event)
{
    // This also runs in the middle of a phase; the elapsed time is carried over, so the effect
    // does not start again.
    CDialogBase::resizeEvent(event);
    autoReTransformAnimation();
}

void DialogStartEffects::showEvent(QShowEvent* event)
{
    // Asks the main window for its mask with this dialog as argument; the start of the flight
    // makes the matching closing call.
    if (isVisible()) {
        callMainWindow("showFadeOutAlphaLayoutMask", "showFadeOutAlphaLayoutMask(QWidget*)",
            static_cast<QWidget*>(this), "QWidget*");
    }
    CDialogBase::showEvent(event);
}
