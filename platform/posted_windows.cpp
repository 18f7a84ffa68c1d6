#include "platform/posted_windows.h"

#include "platform/interaction.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QWindow>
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
        m_deliver.setInterval(10);
        connect(&m_deliver, &QTimer::timeout, this, [this] { deliverHeld(); });
        qApp->installEventFilter(this);
    }

    void post(QObject *context, std::function<void()> open, std::function<void()> dropped)
    {
        m_queue.push_back({context, std::move(open), std::move(dropped), windowsOpened()});
        if (!m_opening && !m_timer.isActive())
            m_timer.start(int(msToWait()));
    }

    int waiting() const { return int(m_queue.size()); }
    qint64 sinceInput() const { return m_last.elapsed(); }
    bool withdrawn() const { return m_withdrawn; }
    bool answers(const QWidget *window) const
    {
        for (const Guard &g : m_guards)
            if (g.window == window)
                return !g.withdrawn && !unseen(g);
        return true;
    }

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
        if (m_delivering)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show)
            guardIfPosted(watched);
        if (!m_guards.empty() || !m_held.empty()) {
            if (intercept(watched, event)) {
                noteInput(event);
                return true;
            }
        }
        noteInput(event);
        return QObject::eventFilter(watched, event);
    }

private:
    struct Posted {
        QPointer<QObject> context;
        std::function<void()> open;
        std::function<void()> dropped;
        quint64 windows; // windowsOpened() when posted
    };
    // A window a posted work showed, in the moments before the user can
    // have seen it.
    struct Guard {
        QPointer<QWidget> window;
        QElapsedTimer shown;
        bool withdrawn = false;
    };
    // A key taken from such a window for the field.
    struct HeldKey {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode, virtualKey, nativeModifiers;
        QString text;
        bool autoRepeat;
        quint16 count;
    };

    void noteInput(QEvent *event)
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
    }

    bool unseen(const Guard &g) const
    {
        // The typing that began before the window keeps its claim while it
        // goes on without a pause.
        return g.shown.elapsed() < kUnseenMs || (m_last.elapsed() < kInputPauseMs && m_last.elapsed() < g.shown.elapsed());
    }

    void guardIfPosted(QObject *watched)
    {
        // Only the window a posted work opens itself: what the user opens
        // from it later was asked for.
        auto *w = qobject_cast<QWidget *>(watched);
        if (!m_opening || !w || !w->isWindow() || QApplication::activeModalWidget()
            || (w->windowType() != Qt::Dialog && w->windowType() != Qt::Window))
            return;
        // A window shown again is new to the user again.
        std::erase_if(m_guards, [w](const Guard &g) { return g.window == w; });
        Guard g{w, {}, false};
        g.shown.start();
        m_guards.push_back(std::move(g));
    }

    static QWidget *windowOf(QObject *watched)
    {
        if (auto *w = qobject_cast<QWidget *>(watched))
            return w->window();
        if (auto *h = qobject_cast<QWindow *>(watched))
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowHandle() == h)
                    return w;
        return nullptr;
    }

    // Takes input away from a posted window the user cannot have seen yet.
    bool intercept(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
        if (!key && !mouse)
            return false;
        std::erase_if(m_guards, [this](const Guard &g) {
            return !g.window || (g.withdrawn ? !g.window->isVisible() && m_held.empty() : !g.window->isVisible());
        });
        QWidget *top = windowOf(watched);
        Guard *g = nullptr;
        for (Guard &c : m_guards)
            if (top && c.window == top)
                g = &c;
        if (g && !g->withdrawn && !unseen(*g)) {
            // Seen by now: its keys answer it, as do the keys of the windows
            // opened from it.
            std::erase_if(m_guards, [top](const Guard &c) { return c.window == top; });
            g = nullptr;
        }
        // A key is first offered as a shortcut to the window it was typed
        // into, which may be the one the posted window blocks: a key typed
        // before the window came up is taken there, as its press never
        // reaches a blocked window.
        if (!g && type == QEvent::ShortcutOverride && m_held.empty())
            for (Guard &c : m_guards)
                if (!c.withdrawn && unseen(c) && c.window && c.window->isVisible())
                    g = &c;
        if (type == QEvent::KeyPress) {
            if (const auto it = std::find(m_taken.begin(), m_taken.end(), static_cast<QKeyEvent *>(event)->key());
                it != m_taken.end()) {
                m_taken.erase(it);
                return true;
            }
        }
        if (!g) {
            // Keys typed after those held wait their turn.
            if (m_held.empty() || !key)
                return false;
            takeKey(static_cast<QKeyEvent *>(event));
            return true;
        }
        // A modifier alone types nothing: the key it goes with takes the
        // window back, and carries the modifier to the field.
        if (key && modifierOnly(static_cast<QKeyEvent *>(event)->key()) && !g->withdrawn) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress
            || type == QEvent::MouseButtonDblClick)
            withdraw(*g);
        if (type != QEvent::KeyRelease || !m_held.empty())
            if (key)
                takeKey(static_cast<QKeyEvent *>(event));
        return true;
    }

    static bool modifierOnly(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
            || key == Qt::Key_AltGr;
    }

    // Holds a key for the field; a press held from its shortcut offer is
    // not held again when it comes.
    void takeKey(QKeyEvent *k)
    {
        if (k->type() == QEvent::ShortcutOverride) {
            // The key is not the window's: no shortcut runs for it either.
            k->accept();
            // A modifier alone types nothing; its press, if it comes, is held.
            if (modifierOnly(k->key()))
                return;
            m_taken.push_back(k->key());
            hold(k, QEvent::KeyPress);
            return;
        }
        hold(k, k->type());
    }

    void withdraw(Guard &g)
    {
        if (g.withdrawn)
            return;
        g.withdrawn = true;
        m_withdrawn = true;
        QPointer<QWidget> w = g.window;
        // As Esc would close it: what it showed in the fields goes too.
        if (auto *d = qobject_cast<QDialog *>(w.data()))
            d->reject();
        if (w && w->isVisible())
            w->close();
        // The keyboard goes back to the window the user is typing into.
        if (m_field && m_field->window()->isVisible())
            m_field->window()->activateWindow();
    }

    void hold(const QKeyEvent *k, QEvent::Type type)
    {
        if (m_held.empty())
            m_heldSince.start();
        m_held.push_back({type, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                          k->nativeModifiers(), k->text(), k->isAutoRepeat(), quint16(k->count())});
        if (!m_deliver.isActive())
            m_deliver.start();
    }

    // The held keys go to the field that has the keyboard in the window that
    // had it before, once that window has it again.
    void deliverHeld()
    {
        for (const Guard &g : m_guards)
            if (g.withdrawn && g.window && g.window->isVisible())
                return;
        QWidget *home = m_field ? m_field->window() : QApplication::activeWindow();
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != home)
            return;
        if (home && QApplication::activeWindow() != home) {
            if (m_heldSince.elapsed() < kActivationMs)
                return;
            home->activateWindow();
        }
        m_deliver.stop();
        m_taken.clear();
        m_delivering = true;
        while (!m_held.empty()) {
            const HeldKey k = m_held.front();
            m_held.pop_front();
            QWidget *target = home ? home->focusWidget() : QApplication::focusWidget();
            if (!target)
                target = home ? home : m_field.data();
            if (!target)
                continue;
            guarded([&] { deliver(target, k); });
        }
        m_delivering = false;
    }

    static void deliver(QWidget *target, const HeldKey &k)
    {
        const auto event = [&k](QEvent::Type type) {
            return QKeyEvent(type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text,
                             k.autoRepeat, k.count);
        };
        if (k.type == QEvent::KeyPress) {
            // A shortcut of the window runs as typing runs it.
            QKeyEvent override = event(QEvent::ShortcutOverride);
            override.ignore();
            QCoreApplication::sendEvent(target, &override);
            if (!override.isAccepted()) {
                const QKeySequence pressed(QKeyCombination(k.modifiers, Qt::Key(k.key)));
                for (QAction *a : target->window()->actions())
                    if (a->isEnabled() && a->shortcuts().contains(pressed)) {
                        a->trigger();
                        return;
                    }
            }
        }
        QKeyEvent e = event(k.type);
        QCoreApplication::sendEvent(target, &e);
    }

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
                const std::function<void()> dropped = next.context ? std::move(next.dropped) : nullptr;
                m_queue.pop_front();
                if (dropped)
                    guarded(dropped);
                continue;
            }
            if (const qint64 wait = msToWait(); wait > 0) {
                m_timer.start(int(wait));
                return;
            }
            Posted work = std::move(next);
            m_queue.pop_front();
            m_field = QApplication::focusWidget();
            m_withdrawn = false;
            m_opening = true;
            guarded(work.open);
            m_opening = false;
            // Taken back while the user typed on: it runs again at the next pause.
            if (m_withdrawn && work.context)
                m_queue.push_front(std::move(work));
            m_withdrawn = false;
            // What a posted window opened itself came up for the next ones.
            for (Posted &p : m_queue)
                p.windows = windowsOpened();
        }
    }

    static constexpr int kHeldKeyMs = 1000;
    // How long held keys wait for their window to get the keyboard back.
    static constexpr int kActivationMs = 300;
    QElapsedTimer m_last;
    QElapsedTimer m_lastKey;
    QSet<quint32> m_keys;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QTimer m_timer;
    std::deque<Posted> m_queue;
    bool m_opening = false;
    bool m_withdrawn = false;
    bool m_delivering = false;
    QPointer<QWidget> m_field;
    std::vector<Guard> m_guards;
    std::deque<HeldKey> m_held;
    std::deque<int> m_taken; // presses already held from their shortcut offer
    QElapsedTimer m_heldSince;
    QTimer m_deliver;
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
    watch().post(context, std::move(open), nullptr);
}

void openWhenInputPauses(QObject *context, std::function<void()> open, std::function<void()> dropped)
{
    watch().post(context, std::move(open), std::move(dropped));
}

bool postedWindowWithdrawn()
{
    return watch().withdrawn();
}

bool answersInput(const QWidget *window)
{
    return watch().answers(window);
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
