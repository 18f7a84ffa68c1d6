/*
 * Shows one card's cover picture in a frameless black dialog and steps between cards that have a
 * cover. lataa reads the file into m_kuva, and nayta_kuva puts it on the label, scaling it down
 * only when it is larger than m_tila. FormShow runs on each show: it lays the window over the main
 * window when the picture fits there, and otherwise centres on the screen a window 40 pixels
 * larger than the picture. siirry moves nykyinen_kortti, saving the card fields before the move
 * and refreshing them after it. A left click on the window or on the picture closes it.
 */
#include "main/cover_form_code.h"

#include "core/database_code.h"
#include "core/kuvatiedosto.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

// Set by the constructor, and cleared by the destructor only while it still points to the window
// being destroyed.
Tcover_form *cover_form = nullptr;

Tcover_form::Tcover_form(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("cover_form"));
    // While shown, it blocks input to every other window of the program.
    setWindowModality(Qt::ApplicationModal);
    QPalette musta = palette();
    musta.setColor(QPalette::Window, Qt::black);
    setPalette(musta);
    setAutoFillBackground(true);

    cover_image = new QLabel(this);
    cover_image->setObjectName(QStringLiteral("cover_image"));
    cover_image->installEventFilter(this);
    // The three caption labels are created hidden and are never shown here.
    const char *tekstit[3] = {"Movie name:", "Cast:", "Imdb rating:"};
    QLabel **labelit[3] = {&Label1, &Label2, &Label3};
    for (int i = 0; i < 3; ++i) {
        *labelit[i] = new QLabel(QLatin1String(tekstit[i]), this);
        (*labelit[i])->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        (*labelit[i])->hide();
    }

    Cover_popup = new QMenu(this);
    Cover_popup->setObjectName(QStringLiteral("Cover_popup"));
    find_next = new QAction(QStringLiteral("Etsi seuraava kortti jossa on kansikuva"), this);
    find_next->setObjectName(QStringLiteral("find_next"));
    find_next->setShortcut(QKeySequence(Qt::Key_Right));
    find_prev = new QAction(QStringLiteral("Etsi edellinen kortti jossa on kansikuva"), this);
    find_prev->setObjectName(QStringLiteral("find_prev"));
    find_prev->setShortcut(QKeySequence(Qt::Key_Left));
    // The actions are added to the window as well as to the menu, so their arrow shortcuts work
    // without the menu open.
    for (QAction *a : {find_next, find_prev}) {
        Cover_popup->addAction(a);
        addAction(a);
    }
    connect(find_next, &QAction::triggered, this, [this] { qlt::guarded([this] { find_nextClick(); }); });
    connect(find_prev, &QAction::triggered, this, [this] { qlt::guarded([this] { find_prevClick(); }); });
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(cover_image)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each widget maps the point from its own coordinates, so the menu opens where the click
        // was.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { Cover_popup->popup(w->mapToGlobal(p)); });
    }
    cover_form = this;
}

Tcover_form::~Tcover_form()
{
    if (cover_form == this)
        cover_form = nullptr;
}

bool Tcover_form::lataa(const QString &tiedosto)
{
    // m_kuva is replaced even when reading fails, so a failed load leaves an empty picture shown.
    m_kuva = lue_kuvatiedosto_taustalla(tiedosto);
    nayta_kuva();
    return !m_kuva.isNull();
}

void Tcover_form::nayta_kuva()
{
    QImage kuva = m_kuva;
    // Pictures are only shrunk, and only once FormShow has made m_tila valid; a 1200x900 picture
    // in an 800x700 room becomes 800x600.
    if (!kuva.isNull() && m_tila.isValid() && (kuva.width() > m_tila.width() || kuva.height() > m_tila.height()))
        kuva = kuva.scaled(m_tila, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cover_image->setPixmap(QPixmap::fromImage(kuva));
    cover_image->adjustSize();
}

void Tcover_form::keskita_kuva()
{
    // A label larger than the window gets negative offsets and is cut equally on both sides.
    cover_image->move(width() / 2 - cover_image->width() / 2, height() / 2 - cover_image->height() / 2);
}

void Tcover_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tcover_form::FormShow()
{
    // Without a loaded picture, the label's current size is used.
    const QSize kuva = m_kuva.isNull() ? cover_image->size() : m_kuva.size();
    const QWidget *paa = Main_form;
    // When the picture fits the main window's frame, the dialog covers that frame exactly and all
    // of it is room for the picture.
    if (paa && paa->frameGeometry().height() >= kuva.height() && paa->frameGeometry().width() >= kuva.width()) {
        setGeometry(paa->frameGeometry());
        m_tila = size();
    } else {
        // 40 pixels round the picture, the whole window on the screen: a
        // picture too large for that is scaled down to fit.
        const QRect ruutu = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize reunus(40, 40);
        // expandedTo keeps the room at least 1x1; a 1920x1040 available area gives a room of
        // 1880x1000.
        m_tila = (ruutu.size() - reunus).expandedTo(QSize(1, 1));
        // The picture is redrawn for the new room first, so the label size read next is the scaled
        // one.
        nayta_kuva();
        const QSize oma = cover_image->size() + reunus;
        setGeometry(ruutu.x() + ruutu.width() / 2 - oma.width() / 2, ruutu.y() + ruutu.height() / 2 - oma.height() / 2,
                    oma.width(), oma.height());
        // The room becomes the shown picture's size, so a later picture larger than this one is
        // scaled to it.
        m_tila = oma - reunus;
    }
    keskita_kuva();
}

void Tcover_form::find_nextClick()
{
    siirry(1);
}

void Tcover_form::find_prevClick()
{
    siirry(-1);
}

void Tcover_form::siirry(int suunta)
{
    int loydetty = -1;
    // Searches outward from the current card without wrapping and never checks index 0; when no
    // card has a cover, the beep is the only result.
    for (int i = nykyinen_kortti + suunta; i >= 1 && i < korttilista.count(); i += suunta) {
        if (!korttilista[i].kansikuva.isEmpty()) {
            loydetty = i;
            break;
        }
    }
    if (loydetty < 0) {
        qlt::ui().beep();
        return;
    }
    // Typed edits of the shown card are kept before another card shows.
    dosavefields();
    nykyinen_kortti = loydetty;
    if (Main_form)
        Main_form->pura_kansikuva(loydetty);
    updatefields();
    // The old picture is cleared first, so a failed load leaves the window empty rather than
    // showing the previous card's cover.
    m_kuva = QImage();
    cover_image->clear();
    const auto polku = qlt::resolveStoredPath(qlt::programHome(), korttilista[loydetty].kansikuva);
    if (polku && QFileInfo(*polku).isFile())
        lataa(*polku);
    else
        qlt::ui().showMessage(QStringLiteral("Virhe: kuvaa ei löydy, ei ladata!"));
    // The label's size changed but the window's did not, so only the picture is re-centred.
    keskita_kuva();
}

void Tcover_form::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        close();
    else
        QDialog::mouseReleaseEvent(event);
}

// The arrows step also when the window has the keys but is not the active one.
void Tcover_form::keyPressEvent(QKeyEvent *event)
{
    // Only unmodified arrows step; an arrow with Shift or Ctrl goes to QDialog.
    if (event->key() == Qt::Key_Right && event->modifiers() == Qt::NoModifier)
        find_next->trigger();
    else if (event->key() == Qt::Key_Left && event->modifiers() == Qt::NoModifier)
        find_prev->trigger();
    else
        QDialog::keyPressEvent(event);
}

bool Tcover_form::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks on the picture reach the label rather than the window; returning true keeps the label
    // from handling the release itself.
    if (watched == cover_image && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
