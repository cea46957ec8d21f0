// The bare Qt window: a widget window of the main window's size; writes "--- \"<address>\"" to standard error on
// its first paint, and runs until it is ended.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget
{
public:
    explicit Window(QByteArray address)
        : m_address(std::move(address))
    { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (!m_drawn) {
            m_drawn = true;
            std::fprintf(stderr, "--- \"%s\"\n", m_address.constData());
        }
    }

private:
    QByteArray m_address;
    bool m_drawn = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window(argc > 1 ? QByteArray(argv[1]) : QByteArray());
    window.resize(1440, 900);
    window.show();
    return app.exec();
}
