// Field rules of the card editor: what happens when a field is left, the
// tape length and format questions that follow, moving on to the next empty
// field and the widths of the two name fields. The event filter that feeds
// the card editor's keys, focus, mouse and wheel to the handlers lives here.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "main/main_form_tapes.h"
#include "core/main_form_text.h"
#include "main/TVelaScrollUnit.h"
#include "main/VelaButton.h"
#include "main/progress_form_code.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/posted_windows.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QPointer>
#include <QScopeGuard>
#include <QWheelEvent>

#include <unordered_set>

namespace {

// True when focus left a field for something that is not a field of this
// window: a popup, a menu, a message box or another window.
bool kohde_muualla(const TMain_form *form, const QFocusEvent *event)
{
    // A disabled window (behind the busy window) loses its focus without
    // any field being left.
    if (!form->isEnabled())
        return true;
    switch (event->reason()) {
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::ActiveWindowFocusReason:
        return true;
    default:
        break;
    }
    QWidget *uusi = QApplication::focusWidget();
    if (uusi && uusi->window() != form)
        return true;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return true;
    return false;
}

class TKorttiSuodin : public QObject {
public:
    explicit TKorttiSuodin(TMain_form *form) : QObject(form), f(form) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // While the window is being destroyed its parts are no longer a main window.
        if (!qobject_cast<TMain_form *>(static_cast<QObject *>(f)))
            return false;
        switch (e->type()) {
        case QEvent::ShortcutOverride: return oikotie(static_cast<QKeyEvent *>(e));
        case QEvent::KeyPress: return nappain(o, static_cast<QKeyEvent *>(e));
        case QEvent::KeyRelease:
            if (ensimmainen_vastaanottaja(o))
                qlt::guarded([&] { f->FormKeyUp(static_cast<QKeyEvent *>(e)->key(), static_cast<QKeyEvent *>(e)->modifiers()); });
            return false;
        case QEvent::FocusIn: {
            QObject *kentta = kentta_olio(o);
            const Qt::FocusReason syy = static_cast<QFocusEvent *>(e)->reason();
            if (kentta && syy != Qt::ActiveWindowFocusReason && syy != Qt::PopupFocusReason)
                f->kentta_kosketettu(kentta);
            if (kentta && kentta != f->nimi_kentta)
                qlt::guarded([&] { f->OnEnterDoHilight(kentta); });
            else if (kentta == f->nimi_kentta)
                qlt::guarded([&] { f->korosta_kentta(kentta); });
            return false;
        }
        case QEvent::FocusOut: {
            auto *fe = static_cast<QFocusEvent *>(e);
            QObject *kentta = kentta_olio(o);
            if (!kentta)
                return false;
            if (kohde_muualla(f, fe)) {
                // The hint belongs to the field while this window has the
                // keys; coming back to the field shows it again.
                if (fe->reason() == Qt::ActiveWindowFocusReason || !f->isEnabled())
                    f->hintmemo->hide();
                return false;
            }
            if (kentta == f->nimi_kentta)
                qlt::guarded([&] { f->nimi_kentta2Exit(); });
            else
                qlt::guarded([&] { f->processfields(kentta); });
            return false;
        }
        case QEvent::Show:
            // A combo's drop-down list opened.
            for (QComboBox *c : f->asiakasalue->findChildren<QComboBox *>())
                if (c->view() && o == c->view()->window())
                    qlt::guarded([&] { f->OnEnterDoHilight(c); });
            return false;
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (o == f->Kommentti_Kentta->viewport())
                qlt::guarded([&] { f->Kommentti_KenttaMouseMove(); });
            else if (o == f->asiakasalue)
                qlt::guarded([&] { f->FormMouseMove(me->globalPosition().toPoint()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() == Qt::LeftButton && (o == f->Kasikirjoitus || o == f->Kesto))
                qlt::guarded([&] { f->textclick(static_cast<QLabel *>(o)); });
            return false;
        }
        case QEvent::Wheel: {
            // Seen where the wheel would act: a widget that takes wheel
            // events itself, or the client area for the others.
            const bool tekija = o == f->asiakasalue || qobject_cast<QComboBox *>(o)
                || o == f->Kommentti_Kentta->viewport() || o == f->custom_kentat_grid->viewport()
                || o == f->Muut_elokuvat_grid->viewport();
            if (!tekija)
                return false;
            auto *we = static_cast<QWheelEvent *>(e);
            bool kasitelty = false;
            qlt::guarded([&] { kasitelty = f->FormMouseWheel(we->globalPosition().toPoint(), we->angleDelta().y()); });
            if (kasitelty)
                we->accept();
            // A combo turns its items only while it has the focus: the
            // wheel must not change a value the user is not editing.
            if (auto *c = qobject_cast<QComboBox *>(o); c && !kasitelty && !c->hasFocus())
                return true;
            return kasitelty;
        }
        default:
            return false;
        }
    }

private:
    // The field whose handlers an event of o concerns: a combo for its line edit.
    QObject *kentta_olio(QObject *o) const
    {
        if (on_yhdistelman_rivi(o))
            return nullptr; // the combo itself gets the focus events
        if (auto *le = qobject_cast<QLineEdit *>(o))
            if (auto *c = qobject_cast<QComboBox *>(le->parent()))
                return c;
        if (qobject_cast<QLineEdit *>(o) || qobject_cast<QComboBox *>(o) || o == f->Kommentti_Kentta)
            return o;
        return nullptr;
    }

    static bool on_yhdistelman_rivi(QObject *o)
    {
        auto *le = qobject_cast<QLineEdit *>(o);
        return le && qobject_cast<QComboBox *>(le->parent());
    }

    bool ensimmainen_vastaanottaja(QObject *o) const
    {
        // Keys that a field passed on to its parents were seen at the field.
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == f->asiakasalue)
            return false;
        if (qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
            return false; // a viewport

        // The window itself only when no widget has the focus (else the key
        // came to it from a child and was seen there).
        if (o == f)
            return QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != f;
        return true;
    }

    bool oikotie(QKeyEvent *e)
    {
        const QKeySequence painettu(e->keyCombination());
        for (QAction *a : f->actions())
            if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == painettu) {
                // A menu shortcut wins over the field's own use of the key.
                e->ignore();
                return true;
            }
        return false;
    }

    bool nappain(QObject *o, QKeyEvent *e)
    {
        // Keys sent to a combo's line edit go through the combo, as typing does.
        if (auto *le = qobject_cast<QLineEdit *>(o))
            if (auto *c = qobject_cast<QComboBox *>(le->parent())) {
                QCoreApplication::sendEvent(c, e);
                return true;
            }
        if (!ensimmainen_vastaanottaja(o))
            return false;
        const QPointer<TMain_form> elossa(f);
        qlt::guarded([&] { f->FormKeyDown(e->key(), e->modifiers(), e->nativeVirtualKey()); });
        if (!elossa)
            return true;
        // A function key acts once: no field uses it, and passed on it would
        // reach the window again from a parent (after a modal box has taken
        // the focus away, as the window's own key).
        if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35)
            return true;
        // Nor would a field or grid of the new card use the keys that changed it.
        if (TMain_form::kortin_vaihto(e->key(), e->modifiers()) != 0)
            return true;
        QObject *kentta = qobject_cast<QComboBox *>(o) ? o : kentta_olio(o);
        if (!kentta && o == f->Extra_info)
            kentta = o;
        if (!kentta || !static_cast<QWidget *>(o)->isVisible())
            return false;
        bool niela = false;
        qlt::guarded([&] { niela = f->Oma_Keypress(static_cast<QWidget *>(kentta), e); });
        return niela;
    }

    TMain_form *f;
};

} // namespace

// ---------------------------------------------------------------- wiring

void TMain_form::kytke_kortti_komennot()
{
    auto *suodin = new TKorttiSuodin(this);
    m_kortti_suodin = suodin;
    installEventFilter(suodin);
    for (QWidget *w : asiakasalue->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QTableWidget *>(w) || qobject_cast<TVelaButton *>(w) || qobject_cast<TVelaScroll *>(w)
            || w == Kommentti_Kentta || w == hintmemo)
            w->installEventFilter(suodin);
    }
    for (QComboBox *c : asiakasalue->findChildren<QComboBox *>())
        if (c->view())
            c->view()->window()->installEventFilter(suodin);
    Kommentti_Kentta->viewport()->installEventFilter(suodin);
    custom_kentat_grid->viewport()->installEventFilter(suodin);
    Muut_elokuvat_grid->viewport()->installEventFilter(suodin);
    Kommentti_Kentta->viewport()->setMouseTracking(true);
    Kommentti_Kentta->setMouseTracking(true);
    asiakasalue->setMouseTracking(true);
    asiakasalue->installEventFilter(suodin);
    Kasikirjoitus->installEventFilter(suodin);
    Kesto->installEventFilter(suodin);
    Kasikirjoitus->setCursor(Qt::PointingHandCursor);
    Kesto->setCursor(Qt::PointingHandCursor);

    for (QLineEdit *e : asiakasalue->findChildren<QLineEdit *>()) {
        QObject *kentta = qobject_cast<QComboBox *>(e->parent()) ? e->parent() : e;
        connect(e, &QLineEdit::textEdited, this, [this, kentta] { kentta_kosketettu(kentta); });
    }
    koukut.processfields = [this](QObject *sender) { processfields(sender); };
    koukut.resizeNimiFields = [this] { resizeNimiFields(); };
    koukut.korosta_kentta = [this](QObject *sender) { korosta_kentta(sender); };

    kytke_navigointi();
    kytke_nappaimet();
    kytke_tiedosto();
    kytke_sivupaneeli();
    kytke_kannet();
    kytke_arvosana();
}

// ---------------------------------------------------------------- field rules

void TMain_form::processfields(QObject *sender)
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    TKortti &kortti = korttilista[nykyinen_kortti];
    Tasetukset_store &asetukset = asetukset_form();
    ++m_saannot_kesken;
    const auto valmis = qScopeGuard([this] { --m_saannot_kesken; });

    if (hintmemo->isVisible())
        hintmemo->hide();
    if (sender && sender == m_koskematon)
        return;

    if (sender == lainassa_kentta && !kortti.kasetilla.isEmpty()) {
        const QString nauha = kasetilla_kentta->text();
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            if (korttilista[i].kasetilla == nauha && korttilista[i].lainassa != lainassa_kentta->text()) {
                korttilista[i].lainassa = lainassa_kentta->text();
                korttilista.muutettu = true;
            }
    }

    if (sender == kasetilla_kentta) {
        if (kasetilla_kentta->text().isEmpty()) {
            int suurin = 0;
            for (qsizetype i = 1; i < korttilista.count(); ++i) {
                if (i == nykyinen_kortti)
                    continue;
                const int arvo = qlt::leadingValue(korttilista[i].kasetilla);
                if (arvo >= 1 && arvo > suurin)
                    suurin = arvo;
            }
            kasetilla_kentta->setText(QString::number(suurin + 1));
        }
        const QString nauha = kasetilla_kentta->text();
        if (nauha != kortti.kasetilla)
            korttilista.muutettu = true;
        siirra_nauhalle(kortti, nauha);
        if (get_kasetin_pituus(nauha).isEmpty() && !nauha.isEmpty() && asetukset.kysy_pituus.value()) {
            bool ala_kysy = false;
            if (asetukset.ala_kysy_jos.value()) {
                for (const QString &sana : qlt::commaTextSplit(asetukset.ala_kysy_jos_sisaltaa.value()))
                    if (sisaltaa(sana, nauha) || sisaltaa(sana, formaatti_kentta->currentText()))
                        ala_kysy = true;
            }
            if (!ala_kysy)
                postaa_kortille(TTyonLaji::Pituus, [this] {
                    // Asked once a tape: a length given meanwhile is kept.
                    const TKortti &k = korttilista[nykyinen_kortti];
                    if (!k.kasetilla.isEmpty() && k.nauhan_pituus.isEmpty())
                        WMKysyPituus();
                });
        }
        if (!tarkista_formaatit(nauha))
            postaa_kortille(TTyonLaji::Formaatti, [this] { WMFormaattiVirhe(); });
    }

    if (sender == kesto_kentta) {
        QString kesto = kesto_kentta->text();
        if (kesto.isEmpty() || kesto.contains(QStringLiteral("min"), Qt::CaseInsensitive)
            || kesto.contains(u'h', Qt::CaseInsensitive))
            return;
        kesto += qlt::leadingValue(kesto) <= 10 ? QStringLiteral("h") : QStringLiteral(" min");
        kesto_kentta->setText(kesto);
    }

    if (sender == paanayttelijat_kentta) {
        const QString t = paanayttelijat_kentta->text();
        QString uusi;
        uusi.reserve(t.size() + 8);
        for (qsizetype i = 0; i < t.size(); ++i) {
            uusi += t[i];
            if (t[i] == u',' && i + 1 < t.size() && t[i + 1] != u' ')
                uusi += u' ';
        }
        if (uusi != t)
            paanayttelijat_kentta->setText(uusi);
    }

    if (sender == formaatti_kentta) {
        if (sisaltaa(QStringLiteral("DVD"), formaatti_kentta->currentText())) {
            nayta_dvd_kentat();
            // The defaults fill what is missing, and replace what a new card
            // was given while the card is only now becoming a disc; an audio
            // track or a picture typed, stored or taken from a page is its own.
            const bool tulee_levyksi = !sisaltaa(QStringLiteral("DVD"), kortti.formaatti);
            const auto korvattava = [tulee_levyksi](const QComboBox *kentta, const QString &uuden_kortin) {
                const QString nyt = kentta->currentText();
                return nyt.isEmpty() || (tulee_levyksi && nyt == uuden_kortin);
            };
            if (asetukset.jos_dvd_muuta_aani.value() && korvattava(aani_kentta, asetukset.aani_kentta_oletus.value()))
                aani_kentta->setEditText(asetukset.aani_kentta_jos_dvd.value());
            if (asetukset.jos_dvd_muuta_kuva.value()
                && korvattava(kuvasuhde_kentta, asetukset.kuvasuhde_kentta_oletus.value()))
                kuvasuhde_kentta->setEditText(asetukset.kuva_kentta_jos_dvd.value());
            dosavefields();
        } else {
            piilota_dvd_kentat();
        }
        if (sijainti_kentta->currentText().isEmpty() && sisaltaa(QStringLiteral("DVD"), formaatti_kentta->currentText()))
            sijainti_kentta->setEditText(QStringLiteral("1"));
    }

    if (komennot.lista_nakyvissa && komennot.lista_nakyvissa()
        && !(komennot.hakutulos_lista && komennot.hakutulos_lista()) && komennot.tee_lista)
        komennot.tee_lista();
}

void TMain_form::kentta_kosketettu(QObject *kentta)
{
    if (kentta == m_koskematon)
        m_koskematon = nullptr;
}

void TMain_form::kentta_jai_kortille()
{
    QWidget *w = QApplication::focusWidget();
    QObject *kentta = nullptr;
    if (w && asiakasalue->isAncestorOf(w))
        kentta = qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parent()) ? w->parent() : w;
    m_koskematon = kentta;
}

void TMain_form::siirra_nauhalle(TKortti &kortti, const QString &nauha)
{
    if (nauha == kortti.kasetilla)
        return;
    kortti.nauhan_pituus = get_kasetin_pituus(nauha);
    debuggaa(QStringLiteral("päivitettiin (kas=") + nauha + QStringLiteral(") kestoksi :") + kortti.nauhan_pituus);
    kortti.kasetilla = nauha;
}

void TMain_form::nimi_kentta2Exit()
{
    resizeNimiFields();
    // Only a name typed or changed since the card was shown is looked up:
    // passing through the name of a stored card leaves the card alone.
    if (nimi_kentta->text() == m_nimi_haettu)
        return;
    postaa_kortille(TTyonLaji::Haku, [this] {
        // Back in the name field, the name is looked up when it is left again;
        // a name looked up meanwhile is not looked up twice.
        if (nimi_kentta->hasFocus() || nimi_kentta->text() == m_nimi_haettu)
            return;
        const QString ennen = m_nimi_haettu;
        m_nimi_haettu = nimi_kentta->text();
        if (komennot.hae_tietokannasta)
            komennot.hae_tietokannasta();
        // What the look-up left in the field (a chosen candidate's name) has
        // been looked up as well; a chooser taken back asks again.
        m_nimi_haettu = qlt::postedWindowWithdrawn() ? ennen : nimi_kentta->text();
    });
}

void TMain_form::postaa_kortille(TTyonLaji laji, std::function<void()> tyo)
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    const quint64 kortti = korttilista[nykyinen_kortti].tunniste;
    for (TKortinTyo &t : m_kortin_tyot)
        if (t.kortti == kortti && t.laji == laji) {
            // Left again before it ran: it runs once.
            t.tyo = std::move(tyo);
            if (!t.jonossa)
                jonota_kortin_tyo(t);
            return;
        }
    m_kortin_tyot.push_back({kortti, laji, std::move(tyo)});
    jonota_kortin_tyo(m_kortin_tyot.back());
}

void TMain_form::jonota_kortin_tyo(TKortinTyo &tyo)
{
    tyo.jonossa = true;
    const quint64 kortti = tyo.kortti;
    const TTyonLaji laji = tyo.laji;
    qlt::openWhenInputPauses(
        this, [this, kortti, laji] { aja_kortin_tyo(kortti, laji); },
        [this, kortti, laji] {
            // A box came up meanwhile: the moment has passed.
            std::erase_if(m_kortin_tyot, [&](const TKortinTyo &t) { return t.kortti == kortti && t.laji == laji; });
        });
}

void TMain_form::aja_kortin_tyo(quint64 kortti, TTyonLaji laji)
{
    const auto it = std::find_if(m_kortin_tyot.begin(), m_kortin_tyot.end(),
                                 [&](const TKortinTyo &t) { return t.kortti == kortti && t.laji == laji; });
    if (it == m_kortin_tyot.end())
        return;
    it->jonossa = false;
    // The moment has passed when a command's window or the busy window is
    // up or a command is still running.
    if (progress_form || QApplication::activeModalWidget() || m_komento_kesken || lopetettu) {
        m_kortin_tyot.erase(it);
        return;
    }
    // Another card shows: the work waits for this card's next showing.
    if (!m_kortti_esilla || m_esilla != kortti || nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count()
        || korttilista[nykyinen_kortti].tunniste != kortti)
        return;
    const std::function<void()> tyo = std::move(it->tyo);
    m_kortin_tyot.erase(it);
    // The focus is in the next field by now, which was not left:
    // storing the card from here runs none of its leave rules.
    ++m_saannot_kesken;
    const auto valmis = qScopeGuard([this] { --m_saannot_kesken; });
    // What was typed while the window waited belongs to the card before
    // the window can show the card again.
    dosavefields();
    qlt::guarded(tyo);
    // Taken back while the user typed on, it is queued again as it was.
    if (qlt::postedWindowWithdrawn())
        m_kortin_tyot.push_back({kortti, laji, tyo, true});
}

void TMain_form::kortin_tyot_esille()
{
    if (m_kortin_tyot.empty() || nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    // Work for cards that are gone goes with them.
    std::unordered_set<quint64> kortit;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        kortit.insert(korttilista[i].tunniste);
    std::erase_if(m_kortin_tyot, [&](const TKortinTyo &t) { return !kortit.contains(t.kortti); });
    const quint64 kortti = korttilista[nykyinen_kortti].tunniste;
    for (TKortinTyo &t : m_kortin_tyot) {
        if (t.kortti != kortti || t.jonossa)
            continue;
        // The name of a card shown again was never looked up.
        if (t.laji == TTyonLaji::Haku)
            m_nimi_haettu.clear();
        jonota_kortin_tyo(t);
    }
}

void TMain_form::WMKysyPituus()
{
    if (m_kysyy_pituutta)
        return;
    m_kysyy_pituutta = true;
    qlt::guarded([this] {
        if (komennot.kysy_nauhan_pituus)
            komennot.kysy_nauhan_pituus();
    });
    m_kysyy_pituutta = false;
}

void TMain_form::WMFormaattiVirhe()
{
    qlt::informationBox(kieli.hae(QStringLiteral("Main.FormatViolation")));
}

void TMain_form::resizeNimiFields()
{
    const QFontMetrics fm(nimi_kentta->font());
    const int w = std::clamp(fm.horizontalAdvance(nimi_kentta->text()) + 10, 177, 401);
    // Take the text out while resizing so that the field does not scroll.
    const bool was = m_paivittaa;
    m_paivittaa = true;
    const QString teksti = nimi_kentta->text();
    const int kursori = nimi_kentta->cursorPosition();
    const bool muokattu = nimi_kentta->isModified();
    nimi_kentta->blockSignals(true);
    nimi_kentta->setText(QString());
    nimi_kentta->resize(w, nimi_kentta->height());
    nimi_kentta->setText(teksti);
    nimi_kentta->setCursorPosition(kursori);
    nimi_kentta->setModified(muokattu);
    nimi_kentta->blockSignals(false);
    m_paivittaa = was;
    AlkupNimi_kentta->setGeometry(nimi_kentta->x() + w - 1, AlkupNimi_kentta->y(), 434 - w, AlkupNimi_kentta->height());
}

void TMain_form::siirry_seuraavaan_kenttaan(int alku)
{
    // The edits and combos that lie directly on the window, by tab order.
    std::vector<std::pair<int, QWidget *>> kentat;
    for (const TKomponentinPaikka &p : geometria()) {
        if (p.tab < 0 || p.isanta)
            continue;
        QWidget *w = findChild<QWidget *>(QLatin1String(p.nimi));
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            kentat.emplace_back(p.tab, w);
    }
    int suurin = -1;
    int kohdalla = -1;
    QWidget *fokus = QApplication::focusWidget();
    for (auto &[tab, w] : kentat) {
        suurin = std::max(suurin, tab);
        if (fokus && (fokus == w || w->isAncestorOf(fokus)))
            kohdalla = tab;
    }
    // Without a focused field of the list the search starts from the first.
    const int aloitus = alku != -1 ? alku : std::max(kohdalla, 0);
    for (int tab = aloitus; tab < suurin; ++tab) {
        bool loytyi = false;
        for (auto &[t, w] : kentat) {
            if (t != tab)
                continue;
            QString teksti;
            if (auto *le = qobject_cast<QLineEdit *>(w))
                teksti = le->text();
            else
                teksti = static_cast<QComboBox *>(w)->currentText();
            if (teksti.isEmpty() && w->isVisible()) {
                w->setFocus(Qt::OtherFocusReason);
                loytyi = true;
            }
            break;
        }
        if (loytyi)
            break;
    }
    korosta_kentta(nullptr);
}
