#pragma once

#include <QJSValue>
#include <QMap>
#include <QObject>

class QTimer;

namespace cefhost {

class ContextState;

// What the page environment of one context calls natively: bridge functions, console, timers, location and title.
class PageBindings : public QObject
{
    Q_OBJECT
public:
    explicit PageBindings(ContextState* state);
    ~PageBindings() override;

    Q_INVOKABLE QJSValue call(int id, const QJSValue& self, const QJSValue& args);
    Q_INVOKABLE void console(const QString& level, const QString& text);
    Q_INVOKABLE int setTimer(const QJSValue& callback, double delayMs, bool repeat, const QJSValue& args);
    Q_INVOKABLE void clearTimer(int id);
    Q_INVOKABLE QString href() const;
    // The document's origin as the web serializes it: "null" for documents without one.
    Q_INVOKABLE QString origin() const;
    Q_INVOKABLE void navigate(const QString& url);
    Q_INVOKABLE void reload();
    Q_INVOKABLE QString title() const;
    Q_INVOKABLE void setTitle(const QString& title);

private:
    struct Timer
    {
        QTimer* timer;
        QJSValue callback;
        QJSValue args;
        bool repeat;
    };
    void fire(int id);

    ContextState* state_;
    QMap<int, Timer> timers_;
    int lastTimerId_ = 0;
};

} // namespace cefhost
