#include "platform/posted_windows.h"

#include "platform/interaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <deque>

namespace qlt {
namespace {

class InputWatch final : public QObject {
public:
    explicit InputWatch(QObject *parent)
        : QObject(parent)
    {
        m_last.start();
        m_lastKey.start();
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { openWhatIsDue(); });
        qApp->installEventFilter(this);
    }

    void post(QObject *context, std::function<void()> open)
    {
        m_queue.push_back({context, std::move(open), windowsOpened()});
        if (!m_opening && !m_timer.isActive())
            m_timer.start(int(msToWait()));
    }

    int waiting() const { return int(m_queue.size()); }
    qint64 sinceInput() const { return m_last.elapsed(); }
    bool held() const
    {
        // A key really held keeps repeating, or is a modifier; a release
        // lost to a window that closed on its press must not hold the
        // windows back for good.
        const bool taste = !m_keys.isEmpty() && m_lastKey.elapsed() < kHeldKeyMs;
        return taste || m_buttons != Qt::NoButton;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *k = static_cast<QKeyEvent *>(event);
            m_last.restart();
            m_lastKey.restart();
            if (!k->isAutoRepeat()) {
                // The scan code names the physical key whatever the modifiers
                // make of it; synthetic events have none.
                const quint32 key = k->nativeScanCode() ? k->nativeScanCode() : quint32(k->key()) | 0x80000000u;
                if (event->type() == QEvent::KeyPress)
                    m_keys.insert(key);
                else
                    m_keys.remove(key);
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            m_last.restart();
            m_buttons = static_cast<QMouseEvent *>(event)->buttons();
            break;
        case QEvent::MouseMove:
            // Every mouse event tells the buttons down, a lost release too.
            m_buttons = static_cast<QMouseEvent *>(event)->buttons();
            break;
        case QEvent::Wheel:
            m_last.restart();
            break;
        case QEvent::ApplicationStateChange:
            // Releases made while another program has the keyboard never come.
            if (static_cast<QApplicationStateChangeEvent *>(event)->applicationState() != Qt::ApplicationActive) {
                m_keys.clear();
                m_buttons = Qt::NoButton;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Posted {
        QPointer<QObject> context;
        std::function<void()> open;
        quint64 windows; // windowsOpened() when posted
    };

    qint64 msToWait() const
    {
        // A key or button held, or a menu open, is input still going on.
        if (held() || QApplication::activePopupWidget())
            return 50;
        return std::max<qint64>(0, kInputPauseMs - m_last.elapsed());
    }

    void openWhatIsDue()
    {
        // Runs again when the window open now has closed.
        if (m_opening)
            return;
        while (!m_queue.empty()) {
            Posted &next = m_queue.front();
            if (!next.context || next.windows != windowsOpened()) {
                m_queue.pop_front();
                continue;
            }
            if (const qint64 wait = msToWait(); wait > 0) {
                m_timer.start(int(wait));
                return;
            }
            const std::function<void()> open = std::move(next.open);
            m_queue.pop_front();
            m_opening = true;
            guarded(open);
            m_opening = false;
            // What a posted window opened itself came up for the next ones.
            for (Posted &p : m_queue)
                p.windows = windowsOpened();
        }
    }

    static constexpr int kHeldKeyMs = 1000;
    QElapsedTimer m_last;
    QElapsedTimer m_lastKey;
    QSet<quint32> m_keys;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QTimer m_timer;
    std::deque<Posted> m_queue;
    bool m_opening = false;
};

InputWatch &watch()
{
    static QPointer<InputWatch> instance;
    if (!instance)
        instance = new InputWatch(qApp);
    return *instance;
}

} // namespace

void watchUserInput()
{
    watch();
}

void openWhenInputPauses(QObject *context, std::function<void()> open)
{
    watch().post(context, std::move(open));
}

int postedWindowsWaiting()
{
    return watch().waiting();
}

qint64 msSinceUserInput()
{
    return watch().sinceInput();
}

bool userInputHeld()
{
    return watch().held();
}

} // namespace qlt
