#include "main/progress_form_code.h"

#include "core/tiedostonkasittely.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QWindow>

#include <memory>
#include <vector>

Tprogress_form *progress_form = nullptr;

namespace {

int progress_syvyys = 0;
std::unique_ptr<Tprogress_form> omistaja;
// The busy windows hidden for the boxes now open, innermost last; null for a
// box that found none to hide.
std::vector<QPointer<Tprogress_form>> sivussa;

void kasittele_viestit()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QPointer<QWidget> &Tprogress_form::main_form()
{
    static QPointer<QWidget> w;
    return w;
}

QPointer<QWidget> &Tprogress_form::lista_form()
{
    static QPointer<QWidget> w;
    return w;
}

Tprogress_form::Tprogress_form(QWidget *parent)
    // A dialog-type window: the X11 backend states the transient-for hint
    // only for those, and window managers keep such a window above its owner.
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("progress_form"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::WaitCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(kDesignWidth, kDesignHeight);

    working_image = new QLabel(this);
    working_image->setObjectName(QStringLiteral("working_image"));
    working_image->move(0, 0);

    Teksti_label = new QLabel(this);
    Teksti_label->setObjectName(QStringLiteral("Teksti_label"));
    Teksti_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Teksti_label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette lpal = Teksti_label->palette();
    lpal.setColor(QPalette::WindowText, Qt::white);
    Teksti_label->setPalette(lpal);
    Teksti_label->setGeometry(0, kLabelTop, kDesignWidth, Teksti_label->fontMetrics().height() + 4);
    Teksti_label->hide();

    const QString gif = qlt::homePath(QStringLiteral("data/working.gif"));
    m_movie = new QMovie(gif, QByteArray(), this);
    if (m_movie->isValid() && m_movie->jumpToFrame(0)) {
        const QSize koko = m_movie->currentImage().size();
        working_image->setMovie(m_movie);
        working_image->resize(koko);
        working_image->show();
        resize(koko);
        Teksti_label->resize(koko.width(), Teksti_label->height());
        m_movie->start();
    } else {
        working_image->hide();
        qlt::errorBox(QStringLiteral("Cannot load picture \"data\\working.gif\": ") + m_movie->lastErrorString());
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Above the main window, as its own window, and under every other window:
    // a box or window that needs the user is never covered by it.
    if (QWidget *m = main_form(); m && m->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(m->windowHandle());
    }

    m_fokus = QApplication::focusWidget();
    // Right after a dialog closed the main window may not be active again
    // yet; its own focus field is the one to give back.
    if (QWidget *m = main_form(); !m_fokus && m)
        m_fokus = m->focusWidget();
    // Input that arrives meanwhile is dropped, not carried out afterwards.
    qApp->installEventFilter(this);
    if (QWidget *m = main_form()) {
        m_mainEnabled = m->isEnabled();
        m->setEnabled(false);
    }
    if (QWidget *l = lista_form()) {
        m_listaEnabled = l->isEnabled();
        if (l->isVisible())
            l->setEnabled(false);
    }
}

Tprogress_form::~Tprogress_form()
{
    hide();
    // Input made during the busy time, also what the window system still
    // holds, goes through the filter before the windows take input again.
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    if (QWidget *m = main_form())
        m->setEnabled(m_mainEnabled);
    if (QWidget *l = lista_form(); l && l->isVisible())
        l->setEnabled(m_listaEnabled);
    if (m_fokus && m_fokus->isVisible() && m_fokus->isEnabled()) {
        if (!m_fokus->window()->isActiveWindow())
            m_fokus->window()->activateWindow();
        m_fokus->setFocus(Qt::OtherFocusReason);
    }
}

bool Tprogress_form::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // Only the windows that take no input meanwhile; a message box shown
    // during the work is answered as usual.
    auto *w = qobject_cast<QWidget *>(watched);
    auto *ikkuna = qobject_cast<QWindow *>(watched);
    for (QWidget *estetty : {main_form().data(), lista_form().data(), static_cast<QWidget *>(this)}) {
        if (!estetty)
            continue;
        if ((w && w->window() == estetty) || (ikkuna && ikkuna == estetty->windowHandle()))
            return true;
    }
    return false;
}

void Tprogress_form::aseta_teksti(const QString &teksti)
{
    if (teksti.isEmpty()) {
        Teksti_label->hide();
        return;
    }
    Teksti_label->setText(teksti);
    if (!Teksti_label->isVisible())
        Teksti_label->show();
}

void kytke_progress_form()
{
    auto &h = tiedostohookit();
    h.nayta_progress = [] {
        if (progress_syvyys++ > 0)
            return;
        // The global is set before anything else runs, so that work started
        // meanwhile finds this window instead of making one of its own.
        omistaja = std::make_unique<Tprogress_form>();
        progress_form = omistaja.get();
        progress_form->show();
        kasittele_viestit();
    };
    h.progress_teksti = [](const QString &teksti) {
        if (!progress_form)
            return;
        progress_form->aseta_teksti(teksti);
        kasittele_viestit();
    };
    h.sulje_progress = [] {
        if (progress_syvyys == 0 || --progress_syvyys > 0)
            return;
        omistaja.reset();
        progress_form = nullptr;
    };
    h.kasittele_viestit = kasittele_viestit;

    // Every box and modal window finds the busy window out of its way, and
    // the busy window comes back when it closes while the work goes on.
    qlt::setStepAside({
        [] {
            QPointer<Tprogress_form> piilotettu;
            if (progress_form && progress_form->isVisible()) {
                progress_form->hide();
                piilotettu = progress_form;
            }
            sivussa.push_back(piilotettu);
        },
        [] {
            if (sivussa.empty())
                return;
            const QPointer<Tprogress_form> piilotettu = sivussa.back();
            sivussa.pop_back();
            if (piilotettu && piilotettu == progress_form) {
                piilotettu->show();
                kasittele_viestit();
            }
        },
    });
}
