// Keys of the main window: function keys and Ctrl combinations, and the field
// shortcuts whose letters the labels show while Ctrl is held.
#include "main/main_form_code.h"

#include "core/debugger.h"
#include "core/lang_code.h"
#include "platform/interaction.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

struct TPikanappain {
    const char *toiminto;   // the hidden menu item
    QLabel *TMain_form::*nimiko;
    const char *lyhyt;      // short-key caption
    const char *tavallinen; // normal caption
    Qt::Key alku;           // shortcut before any Ctrl press (with Ctrl), 0 for none
};

const TPikanappain kPikanappaimet[] = {
    {"Nimi_shortkey", &TMain_form::Nimi, kieliavain("Main.ShortKey.MovieName"), kieliavain("Main.MovieName"), Qt::Key_N},
    {"pnayt_shortkey", &TMain_form::Paanayttelijat, kieliavain("Main.ShortKey.Cast"), kieliavain("Main.Cast"), Qt::Key_P},
    {"maa_shortkey", &TMain_form::Maa, kieliavain("Main.ShortKey.Country"), kieliavain("Main.Country"), Qt::Key_I},
    {"vuosi_shortkey", &TMain_form::Vuosi, kieliavain("Main.ShortKey.Year"), kieliavain("Main.Year"), Qt::Key_T},
    {"formaatti_shortkey", &TMain_form::Formaatti, kieliavain("Main.ShortKey.Format"), kieliavain("Main.Format"), Qt::Key_F},
    {"luokitus_shortkey", &TMain_form::Luokitus, kieliavain("Main.ShortKey.Genre"), kieliavain("Main.Genre"), Qt::Key_U},
    {"kesto_shortkey", &TMain_form::Kesto, kieliavain("Main.ShortKey.Runtime"), kieliavain("Main.Runtime"), Qt::Key_K},
    {"kasnum_shortkey", &TMain_form::Kasetilla, kieliavain("Main.ShortKey.IDNumber"), kieliavain("Main.IDNumber"), Qt::Key_R},
    {"aani_shortkey", &TMain_form::Aani, kieliavain("Main.ShortKey.Audiotrack"), kieliavain("Main.AudioTrack"), Qt::Key(0)},
    {"kuvasuhde_shortkey", &TMain_form::kuvasuhde, kieliavain("Main.ShortKey.AspectRatio"), kieliavain("Main.AspectRatio"), Qt::Key(0)},
    {"ohjaaja_shortkey", &TMain_form::Ohjaaja, kieliavain("Main.ShortKey.Director"), kieliavain("Main.Director"), Qt::Key_O},
    {"kommentit_shortkey", &TMain_form::Kommentit, kieliavain("Main.ShortKey.Comments"), kieliavain("Main.Comments"), Qt::Key_M},
    {"juoni_shortkey", &TMain_form::Juoni, kieliavain("Main.ShortKey.Plot"), kieliavain("Main.Plot"), Qt::Key_J},
};
constexpr int kPikanappaimia = int(std::size(kPikanappaimet));

QString otsikko(const char *avain)
{
    return kieli.hae(QLatin1String(avain)).replace(u'\r', u'\n');
}

// A short-key caption as the label shows it: the letter after the first "&"
// underlined, the "&" itself not shown.
QString nakyva_otsikko(const QString &caption)
{
    const qsizetype et = caption.indexOf(u'&');
    if (et < 0 || et + 1 >= caption.size())
        return caption.toHtmlEscaped();
    return caption.left(et).toHtmlEscaped() + QStringLiteral("<u>") + caption.mid(et + 1, 1).toHtmlEscaped()
        + QStringLiteral("</u>") + caption.mid(et + 2).toHtmlEscaped();
}

// Shows a short-key caption whole in its label, which keeps its place and
// size: on one line, or with the part in brackets on a second line, in the
// largest font from the label's own down to kPieninPikafontti pixels.
constexpr int kPieninPikafontti = 7;

void nayta_pikaotsikko(QLabel *l, const QString &caption)
{
    const QString yksi = nakyva_otsikko(caption);
    QString kaksi = yksi;
    const qsizetype sulku = kaksi.lastIndexOf(QStringLiteral(" ("));
    if (sulku > 0)
        kaksi.replace(sulku, 1, QStringLiteral("<br>"));
    const QFont perus = l->parentWidget() ? l->parentWidget()->font() : l->font();
    const QRect tila = l->contentsRect();
    auto mahtuu = [&](const QString &html, const QFont &f) {
        QTextDocument d;
        d.setDocumentMargin(0);
        d.setDefaultFont(f);
        d.setHtml(html);
        return d.idealWidth() <= tila.width() && d.size().height() <= tila.height();
    };
    QFont f = perus;
    QString teksti = kaksi;
    for (int px = QFontInfo(perus).pixelSize(); px >= kPieninPikafontti; --px) {
        f.setPixelSize(px);
        if (mahtuu(yksi, f)) {
            teksti = yksi;
            break;
        }
        if (sulku > 0 && mahtuu(kaksi, f))
            break;
    }
    if (f == perus)
        l->setFont(QFont());
    else
        l->setFont(f);
    l->setText(teksti);
}

// The shortcut letter of a caption: the character after the first "&", or
// the first character when there is none.
QString pikakirjain(const QString &caption)
{
    const qsizetype et = caption.indexOf(u'&');
    return et >= 0 ? caption.mid(et + 1, 1) : caption.left(1);
}

// Another window that becomes active takes the release of Ctrl with it, and
// so does the busy window, which leaves the main window active but disabled.
// The main window gives its labels the normal captions back when it stops
// being the active window and when it takes input again.
class TKenttienNimienPalautus final : public QObject {
public:
    explicit TKenttienNimienPalautus(TMain_form *ikkuna)
        : QObject(ikkuna), m_ikkuna(ikkuna)
    {
        ikkuna->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool paattyi = event->type() == QEvent::WindowDeactivate
            || (event->type() == QEvent::EnabledChange && m_ikkuna->isEnabled());
        // While the window is being destroyed it is no longer a main window.
        if (watched != m_ikkuna || !paattyi || !qobject_cast<TMain_form *>(watched))
            return false;
        // Only the short-key captions are rich text.
        if (m_ikkuna->Nimi->textFormat() == Qt::RichText)
            qlt::guarded([this] { m_ikkuna->nayta_kenttien_nimet(); });
        return false;
    }

private:
    TMain_form *m_ikkuna;
};

} // namespace

void TMain_form::kytke_nappaimet()
{
    new TKenttienNimienPalautus(this);
    auto *valikko = new QMenu(QStringLiteral("Kenttienpikanppimet1"), this);
    valikko->setObjectName(QStringLiteral("Kenttienpikanppimet1"));
    QWidget *const kentat[kPikanappaimia] = {nimi_kentta, paanayttelijat_kentta, maa_kentta, Vuosi_Kentta,
                                             formaatti_kentta, luokitus_kentta, kesto_kentta, kasetilla_kentta,
                                             aani_kentta, kuvasuhde_kentta, Ohjaaja_Kentta, nullptr, nullptr};
    for (int i = 0; i < kPikanappaimia; ++i) {
        const TPikanappain &p = kPikanappaimet[i];
        auto *a = new QAction(QLatin1String(p.toiminto), this);
        a->setObjectName(QLatin1String(p.toiminto));
        if (p.alku != Qt::Key(0))
            a->setShortcut(QKeySequence(Qt::CTRL | p.alku));
        valikko->addAction(a);
        addAction(a);
        QWidget *kentta = kentat[i];
        // Moving the focus leaves the typing where it is, for the field's own leave rules.
        if (kentta)
            kytke_komento(a, [kentta] { kentta->setFocus(Qt::ShortcutFocusReason); }, TEnnenKomentoa::Ei);
        else if (i == kPikanappaimia - 2)
            kytke_komento(a, [this] { KommentitClick(); });
        else
            kytke_komento(a, [this] { JuoniClick(); });
    }
}

QAction *TMain_form::pikanappain(int i) const
{
    if (i < 0 || i >= kPikanappaimia)
        return nullptr;
    return findChild<QAction *>(QLatin1String(kPikanappaimet[i].toiminto));
}

void TMain_form::FormKeyDown(int key, Qt::KeyboardModifiers shift, quint32 nativeKey)
{
    if (komennot.viivasta_kansien_purku)
        komennot.viivasta_kansien_purku();
    debuggaa(QString::number(key));
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl alone: no other modifier and no mouse button held.
    const bool ctrl_yksin = mods == Qt::ControlModifier && QGuiApplication::mouseButtons() == Qt::NoButton;
    if (ctrl_yksin)
        nayta_pikanappaimet();
    const bool ctrl_alt = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);

    if (ctrl_yksin && (key == Qt::Key_Adiaeresis || nativeKey == 222)) {
        aani_kentta->setFocus(Qt::ShortcutFocusReason);
    } else if (ctrl_yksin && key == Qt::Key_End) {
        viimeinen_kortti();
    } else if (ctrl_yksin && key == Qt::Key_Home) {
        ensimmainen_kortti();
    } else if (key == Qt::Key_F2) {
        suorita_komento([this] {
            if (komennot.tee_lista)
                komennot.tee_lista();
            if (komennot.iso_lista)
                komennot.iso_lista();
            if (QWidget *lista = komennot.lista_ikkuna ? komennot.lista_ikkuna() : nullptr) {
                // Also an open list behind the main window comes to the front with the keys.
                lista->show();
                lista->raise();
                lista->activateWindow();
            }
        });
    } else if (key == Qt::Key_F3) {
        dosavefields();
        if (komennot.hakusanoja && komennot.hakusanoja()) {
            if (komennot.etsi_seuraava)
                komennot.etsi_seuraava();
        } else {
            // The search window opens over a dimmed background.
            himmenna_tausta(40);
            qlt::guarded([this] {
                if (komennot.etsi_nayta)
                    komennot.etsi_nayta();
            });
            palauta_tausta();
        }
    } else if (key == Qt::Key_F4 && mods == Qt::NoModifier) {
        sort_buttonClick();
    } else if (key == Qt::Key_F5) {
        del_buttonClick();
    } else if (key == Qt::Key_F6) {
        new_buttonClick();
    } else if ((ctrl_alt && key == Qt::Key_Right) || kortin_vaihto(key, shift) > 0) {
        dosavefields();
        next_buttonMouseDown(Qt::LeftButton);
    } else if ((ctrl_alt && key == Qt::Key_Left) || kortin_vaihto(key, shift) < 0) {
        dosavefields();
        prev_buttonMouseDown(Qt::LeftButton);
    }
}

int TMain_form::kortin_vaihto(int key, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right))
        return key == Qt::Key_Right ? 1 : -1;
    if (mods == Qt::ControlModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown))
        return key == Qt::Key_PageDown ? 1 : -1;
    return 0;
}

void TMain_form::FormKeyUp(int, Qt::KeyboardModifiers)
{
    const bool oli = kieli.silmukka_tarkistus;
    kieli.silmukka_tarkistus = false;
    if (Nimi->textFormat() == Qt::RichText)
        nayta_kenttien_nimet();
    kieli.silmukka_tarkistus = oli;
}

void TMain_form::nayta_pikanappaimet()
{
    QString kuvat[kPikanappaimia];
    for (int i = 0; i < kPikanappaimia; ++i) {
        kuvat[i] = otsikko(kPikanappaimet[i].lyhyt);
        QLabel *l = this->*(kPikanappaimet[i].nimiko);
        l->setTextFormat(Qt::RichText);
        nayta_pikaotsikko(l, kuvat[i]);
    }
    for (int i = 0; i < kPikanappaimia; ++i) {
        const QString kirjain = pikakirjain(kuvat[i]);
        QKeySequence uusi;
        if (!kirjain.isEmpty() && !kirjain[0].isSpace())
            uusi = QKeySequence::fromString(QStringLiteral("Ctrl+") + kirjain.toUpper(), QKeySequence::PortableText);
        if (uusi.count() == 1 && uusi[0].key() == Qt::Key_unknown)
            uusi = QKeySequence();
        // Two actions with one shortcut would both stay silent: the menu command wins.
        if (valikon_pikanappain(uusi))
            uusi = QKeySequence();
        pikanappain(i)->setShortcut(uusi);
    }
}

void TMain_form::nayta_kenttien_nimet()
{
    for (const TPikanappain &p : kPikanappaimet) {
        QLabel *l = this->*(p.nimiko);
        l->setTextFormat(Qt::AutoText);
        l->setFont(QFont());
        l->setText(otsikko(p.tavallinen));
    }
}
