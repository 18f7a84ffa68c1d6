// Moving between cards (buttons, slider, wheel, first and last) and the
// commands on whole cards: add, delete, copy, paste, undo and the buttons of
// the card list, search and sort windows.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "core/main_form_text.h"
#include "main/peruuta_muutokset.h"
#include "main/TVelaScrollUnit.h"
#include "main/VelaButton.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTableWidget>

namespace {

// Asks an optional hook. An unset std::function reads as false, so a hook that is not installed
// counts as "no" and needs no null check at the call site.
bool kysy(const std::function<bool()> &f)
{
    return f && f();
}

// Calls an optional hook. When it is unset, nothing happens.
void kutsu(const std::function<void()> &f)
{
    if (f)
        f();
}

// The file of a stored cover path, when the path is one.
std::optional<QString> kansitiedosto(const QString &stored)
{
    // An empty stored path means the card has no cover. It yields no file, the same as a path that
    // does not resolve.
    if (stored.isEmpty())
        return std::nullopt;
    // The resolved path comes back as the optional that resolveStoredPath gives, so it can itself
    // be empty.
    return qlt::resolveStoredPath(qlt::programHome(), stored);
}

// The copy-card pictures "data/kopio.*" now on disk.
QStringList kopiokuvat()
{
    // The copy pictures sit in the program's data folder.
    QDir data(qlt::homePath(QStringLiteral("data")));
    QStringList kuvat;
    // The three known kinds first, in this order, then any other extension.
    for (const char *ext : {"jpg", "bmp", "gif"})
        if (QFileInfo::exists(data.filePath(QStringLiteral("kopio.") + QLatin1String(ext))))
            kuvat << data.filePath(QStringLiteral("kopio.") + QLatin1String(ext));
    // The name-sorted listing adds every other kopio.* file, skipping those already taken. With
    // kopio.png and kopio.jpg on disk the result is [kopio.jpg, kopio.png], and paste uses the
    // first.
    for (const QString &nimi : data.entryList({QStringLiteral("kopio.*")}, QDir::Files, QDir::Name))
        if (!kuvat.contains(data.filePath(nimi)))
            kuvat << data.filePath(nimi);
    return kuvat;
}

// This is the fallback cover-name source, installed as komennot.satunnainen_kansi_nimi when no
// hook is set and used by paste when the hook is empty.
QString oletus_kansi_nimi()
{
    return uusi_kansi_nimi();
}

} // namespace

// Every button and the slider run through suorita_komento with E::Ei. Each handler does its own
// saving and name checks.
void TMain_form::kytke_navigointi()
{
    // The buttons apply their own empty-name guard before they store the
    // card; the slider fills in a missing name without asking; delete asks
    // first and stores nothing.
    using E = TEnnenKomentoa;
    connect(prev_button, &TVelaButton::mouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { suorita_komento([&] { prev_buttonMouseDown(b); }, E::Ei); });
    connect(next_button, &TVelaButton::mouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { suorita_komento([&] { next_buttonMouseDown(b); }, E::Ei); });
    connect(VelaScroll, &TVelaScroll::scrolled, this, [this] { suorita_komento([this] { OnVelaScroll(); }, E::Ei); });
    connect(new_button, &TVelaButton::clicked, this, [this] { suorita_komento([this] { new_buttonClick(); }, E::Ei); });
    connect(del_button, &TVelaButton::clicked, this, [this] { suorita_komento([this] { del_buttonClick(); }, E::Ei); });
    connect(List_button, &TVelaButton::mouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { suorita_komento([&] { List_buttonMouseUp(b); }, E::Ei); });
    connect(find_button, &TVelaButton::clicked, this, [this] { suorita_komento([this] { find_buttonClick(); }, E::Ei); });
    connect(sort_button, &TVelaButton::clicked, this, [this] { suorita_komento([this] { sort_buttonClick(); }, E::Ei); });
    // The paste item's enabled state is refreshed each time the Edit menu opens.
    connect(MuokkaaMenu, &QMenu::aboutToShow, this, [this] { qlt::guarded([this] { MuokkaaMenuClick(); }); });
    auto *kopioi = findChild<QAction *>(QStringLiteral("kopioi_kortti"));
    auto *liita = findChild<QAction *>(QStringLiteral("Liita_kortti"));
    kytke_komento(kopioi, [this] { kopioi_korttiClick(); });
    kytke_komento(liita, [this] { Liita_korttiClick(); });
    kytke_komento(findChild<QAction *>(QStringLiteral("etsi_menu")), [this] { find_buttonClick(); }, E::Ei);
    // Paste starts disabled because no card has been copied yet.
    liita->setEnabled(false);

    // Defaults are filled in only for hooks still unset, so hooks installed earlier are kept.
    if (!komennot.satunnainen_kansi_nimi)
        komennot.satunnainen_kansi_nimi = oletus_kansi_nimi;
    // The default ignores the card index and extracts all covers.
    if (!komennot.pura_kansikuva)
        komennot.pura_kansikuva = [](int) { pura_kaikki_kannet(false); };
}

// Returns true and aborts the caller when the name is empty. The prompt is left selected so typing
// replaces it. The prompt makes the field non-empty, so repeating the command goes through and
// stores the prompt as the name.
bool TMain_form::nimi_puuttuu()
{
    if (!nimi_kentta->text().isEmpty())
        return false;
    qlt::ui().beep();
    nimi_kentta->setText(kieli.hae(QStringLiteral("Main.GiveMovieName")));
    nimi_kentta->setFocus(Qt::OtherFocusReason);
    nimi_kentta->selectAll();
    return true;
}

namespace {
// A collection always keeps one real card; the dummy card is never shown.
void varmista_kortti()
{
    // Index 0 holds the dummy card and real cards are 1..count-1. An empty list is first reset,
    // then a real card is added when none exists.
    if (korttilista.count() == 0)
        tyhjenna_lista();
    if (korttilista.count() < 2) {
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
        nykyinen_kortti = 1;
    }
    // Keeps the current index inside the real cards. For example, count 5 with index 7 gives 4.
    nykyinen_kortti = std::clamp(nykyinen_kortti, 1, int(korttilista.count() - 1));
}
} // namespace

// suunta is -1 or +1. Fields are stored into the current card before the index changes.
void TMain_form::edellinen_tai_seuraava(int suunta, Qt::MouseButton button)
{
    if (nimi_puuttuu())
        return;
    dosavefields();
    varmista_kortti();
    const bool tulokset = kysy(komennot.lista_nakyvissa) && kysy(komennot.hakutulos_lista);
    // While a search result list is shown, the left button steps through the list rows instead of
    // cards. For example, row 3 plus 1 gives row 4, which is valid only if riveja is above 4. With
    // no lista_riveja hook, riveja is 0 and every step beeps.
    if (button == Qt::LeftButton && tulokset) {
        const int rivi = (komennot.lista_rivi ? komennot.lista_rivi() : 1) + suunta;
        const int riveja = komennot.lista_riveja ? komennot.lista_riveja() : 0;
        if (rivi < 1 || rivi >= riveja) {
            qlt::ui().beep();
        } else {
            if (komennot.valitse_listan_entry)
                komennot.valitse_listan_entry(rivi);
            kutsu(komennot.valitse_kortti_listasta);
        }
        return;
    }
    if (button == Qt::LeftButton) {
        // Steps one card and beeps at either end. With 3 real cards (count 4), next from card 3
        // gives 4, which is over 3, so it stays at 3.
        nykyinen_kortti += suunta;
        const int viimeinen = int(korttilista.count() - 1);
        if (nykyinen_kortti < 1) {
            nykyinen_kortti = 1;
            qlt::ui().beep();
        } else if (nykyinen_kortti > viimeinen) {
            nykyinen_kortti = viimeinen;
            qlt::ui().beep();
        }
        updatefields();
    } else if (button == Qt::RightButton) {
        // The right button skips all neighbouring cards with the same kasetilla as the current
        // one. From card 2, with cards 3 and 4 on the same tape, it lands on 5. If the end comes
        // first, it beeps and stays.
        const int alku = nykyinen_kortti;
        const QString nauha = korttilista[alku].kasetilla;
        int i = alku;
        for (;;) {
            i += suunta;
            if (i < 1 || i >= korttilista.count()) {
                qlt::ui().beep();
                i = alku;
                break;
            }
            if (korttilista[i].kasetilla != nauha)
                break;
        }
        nykyinen_kortti = i;
        updatefields();
    }
    // Only a backward move updates the selection of a plain (non-result) list.
    if (suunta < 0 && !kysy(komennot.hakutulos_lista) && komennot.valitse_listan_entry)
        komennot.valitse_listan_entry(nykyinen_kortti);
    // Runs last, after the fields show the new card.
    if (peruutus)
        peruutus->tallenna_jos_uusi();
}

void TMain_form::prev_buttonMouseDown(Qt::MouseButton button)
{
    edellinen_tai_seuraava(-1, button);
}

void TMain_form::next_buttonMouseDown(Qt::MouseButton button)
{
    edellinen_tai_seuraava(1, button);
}

// Instead of refusing an empty name, the slider writes the prompt in, so the move always happens.
void TMain_form::OnVelaScroll()
{
    if (nimi_kentta->text().isEmpty())
        nimi_kentta->setText(kieli.hae(QStringLiteral("Main.GiveMovieName")));
    dosavefields();
    // The slider position can fall outside the real cards; varmista_kortti clamps it on the next
    // line.
    nykyinen_kortti = VelaScroll->Position();
    varmista_kortti();
    if (kysy(komennot.lista_nakyvissa) && !kysy(komennot.hakutulos_lista) && komennot.valitse_listan_entry)
        komennot.valitse_listan_entry(nykyinen_kortti);
    updatefields();
}

// Returns true only when the wheel was used here. Fields are saved even when it returns false.
bool TMain_form::FormMouseWheel(const QPoint &globalPos, int delta)
{
    dosavefields();
    debuggaa(QStringLiteral("WheelDelta=") + QString::number(delta));
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return false;
    // The hit test is strict on the left and top: a point exactly on the widget's top-left corner
    // line counts as outside.
    auto paalla = [&globalPos](const QWidget *w) {
        if (!w->isVisible())
            return false;
        const QPoint kulma = w->mapToGlobal(QPoint(0, 0));
        return globalPos.x() > kulma.x() && globalPos.x() < kulma.x() + w->width()
            && globalPos.y() > kulma.y() && globalPos.y() < kulma.y() + w->height();
    };
    // Over the comment field, it takes focus and reports the wheel as unhandled.
    if (paalla(Kommentti_Kentta)) {
        Kommentti_Kentta->setFocus(Qt::OtherFocusReason);
        return false;
    }
    bool kasitelty = false;
    if (paalla(arvosana_kuva)) {
        TKortti &k = korttilista[nykyinen_kortti];
        // A rating that is not a number reads as 0. Each event moves the rating by one whatever
        // the size of delta, within 0..10. For example, 9 with delta 120 gives 10, and a further
        // notch leaves it at 10 with no change mark.
        int arvo = qlt::strToIntDef(k.arvosana, 0);
        arvo = std::clamp(arvo + (delta > 0 ? 1 : delta < 0 ? -1 : 0), 0, 10);
        const QString uusi = QString::number(arvo);
        if (uusi != k.arvosana)
            korttilista.muutettu = true;
        k.arvosana = uusi;
        kasitelty = true;
    } else if (nimi_kentta->hasFocus() || paanayttelijat_kentta->hasFocus()) {
        if (delta > 0)
            prev_buttonMouseDown(Qt::LeftButton);
        else if (delta < 0)
            next_buttonMouseDown(Qt::LeftButton);
        kasitelty = true;
    }
    // Fields are redrawn whether or not the wheel was handled.
    updatefields();
    return kasitelty;
}

void TMain_form::ensimmainen_kortti()
{
    dosavefields();
    varmista_kortti();
    nykyinen_kortti = 1;
    updatefields();
}

// The last real card is count-1, after making sure one exists.
void TMain_form::viimeinen_kortti()
{
    dosavefields();
    varmista_kortti();
    nykyinen_kortti = int(korttilista.count() - 1);
    updatefields();
}

// ---------------------------------------------------------------- new and delete

void TMain_form::new_buttonClick()
{
    // On an empty name the prompt is shown and no card is added.
    if (nimi_puuttuu())
        return;
    lisaa_kortti();
    nimi_kentta->setFocus(Qt::OtherFocusReason);
}

// Does nothing without the main window. An empty name gets the prompt text, so the card being left
// is stored under it.
void lisaa_kortti()
{
    TMain_form *f = Main_form;
    if (!f)
        return;
    if (f->nimi_kentta->text().isEmpty())
        f->nimi_kentta->setText(kieli.hae(QStringLiteral("Main.GiveMovieName")));
    f->dosavefields();
    korttilista.muutettu = true;
    if (korttilista.count() == 0)
        tyhjenna_lista();
    // The new card goes at the end and becomes current. poista_kortti clears uusin_kortti if that
    // card is removed.
    uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
    nykyinen_kortti = int(korttilista.count() - 1);
    auto &h = f->komennot;
    if (kysy(h.lista_nakyvissa))
        kutsu(h.tee_lista);
    f->updatefields();

    Tasetukset_store &a = asetukset_form();
    // Settings defaults fill only combo boxes that are still empty.
    auto oletus = [](QComboBox *c, const QString &arvo) {
        if (c->currentText().isEmpty())
            c->setEditText(arvo);
    };
    oletus(f->maa_kentta, a.maa_kentta_oletus.value());
    oletus(f->aani_kentta, a.aani_kentta_oletus.value());
    oletus(f->formaatti_kentta, a.Nopeus_kentta_oletus.value());
    oletus(f->kuvasuhde_kentta, a.kuvasuhde_kentta_oletus.value());
    oletus(f->vari_kentta, a.Vari_Kentta_oletus.value());
    f->processfields(f->formaatti_kentta);

    const QString oletukset[4] = {a.custom1_default.value(), a.custom2_default.value(), a.custom3_default.value(),
                                  a.custom4_default.value()};
    // Grid rows 1..4 of column 0 take custom1..custom4 defaults. Row r gets oletukset[r-1].
    for (int r = 1; r <= 4; ++r)
        f->custom_kentat_grid->item(r, 0)->setText(oletukset[r - 1]);
    f->Kasikirjoitus->setText(kieli.hae(QStringLiteral("Main.Script")));

    // With search results shown, the result list is closed. Otherwise the list is rebuilt, even
    // when it is hidden.
    const bool nakyvissa = kysy(h.lista_nakyvissa);
    if (nakyvissa && kysy(h.hakutulos_lista))
        kutsu(f->koukut.lista_sulje);
    else
        kutsu(h.tee_lista);
    if (h.valitse_listan_entry)
        h.valitse_listan_entry(nykyinen_kortti);
    // Stores the defaults just written into the new card.
    f->dosavefields();
}

// Only Yes deletes. With more than one real card, the current one goes and the index steps back if
// it was the last. For example, count 4 with card 3 deleted gives count 3 and index 2.
void TMain_form::del_buttonClick()
{
    if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("Confirm.DelCard")), qlt::MsgType::Confirmation, qlt::Buttons::YesNoKeep)
        != qlt::mrYes)
        return;
    if (korttilista.count() > 2) {
        korttilista.muutettu = true;
        poista_kortti(nykyinen_kortti);
        if (nykyinen_kortti > korttilista.count() - 1)
            nykyinen_kortti = int(korttilista.count() - 1);
    } else {
        // The last real card gives way to an empty one; the dummy card stays.
        if (korttilista.count() == 2) {
            poista_kortti(1);
            korttilista.muutettu = true;
        }
        varmista_kortti();
        nykyinen_kortti = 1;
    }
    // A shown result list is closed, then the card list is rebuilt.
    if (kysy(komennot.hakutulos_lista) && kysy(komennot.lista_nakyvissa))
        kutsu(koukut.lista_sulje);
    kutsu(komennot.tee_lista);
    updatefields();
}

// Returns true only when the file is removed. Paths outside the cover folders, or unresolvable
// ones, are left alone.
bool poista_kansitiedosto(const QString &stored, const TKortti *omistaja)
{
    // Only the program's own cover folders; a cover path read from a file
    // could name any file of the program folder.
    const auto polku = kansitiedosto(stored);
    if (!polku || !on_kansikansiossa(*polku))
        return false;
    const QString tiedosto = QFileInfo(*polku).canonicalFilePath();
    // A cover that another card still names, compared by canonical path, is kept. The owner itself
    // and cards without a cover are skipped.
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const TKortti &k = korttilista[i];
        if (&k == omistaja || k.kansikuva.isEmpty())
            continue;
        if (const auto toinen = kansitiedosto(k.kansikuva); toinen && QFileInfo(*toinen).canonicalFilePath() == tiedosto)
            return false;
    }
    return QFile::remove(*polku);
}

void poista_kortti(int index)
{
    // The dummy card 0 and out-of-range indexes are ignored.
    if (index < 1 || index >= korttilista.count())
        return;
    // The cover goes first, while the card is still in the list, so the owner pointer still
    // matches it.
    poista_kansitiedosto(korttilista[index].kansikuva, &korttilista[index]);
    // Clears uusin_kortti so it does not point at a removed card.
    if (uusin_kortti == &korttilista[index])
        uusin_kortti = nullptr;
    korttilista.remove(index);
}

// ---------------------------------------------------------------- copy and paste

void TMain_form::MuokkaaMenuClick()
{
    // Fields are saved when the menu opens. Paste is enabled exactly while a copied card exists.
    dosavefields();
    findChild<QAction *>(QStringLiteral("Liita_kortti"))->setEnabled(leikepoyta_kortti != nullptr);
}

void TMain_form::kopioi_korttiClick()
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    // The clipboard card is created on first copy and overwritten on later ones.
    if (!leikepoyta_kortti)
        leikepoyta_kortti = std::make_unique<TKortti>();
    const TKortti &k = korttilista[nykyinen_kortti];
    leikepoyta_kortti->Assign(k);
    if (k.kansikuva.isEmpty())
        return;
    // Old copy pictures are removed first, so only this cover's copy remains.
    for (const QString &vanha : kopiokuvat())
        QFile::remove(vanha);
    auto polku = kansitiedosto(k.kansikuva);
    // If the cover file is not on disk, the hook extracts it and the path is resolved again.
    if (polku && !QFileInfo(*polku).isFile() && komennot.pura_kansikuva) {
        komennot.pura_kansikuva(nykyinen_kortti);
        polku = kansitiedosto(k.kansikuva);
    }
    const QString paate = QFileInfo(k.kansikuva).suffix();
    const QString kohde = qlt::homePath(QStringLiteral("data/kopio.") + paate);
    // Fails when there is no path or no extension, when the target exists, or when the copy fails.
    // The card itself stays copied.
    if (!polku || paate.isEmpty() || QFileInfo::exists(kohde) || !QFile::copy(*polku, kohde))
        qlt::errorBox(QStringLiteral("error while copying cover"));
}

void TMain_form::Liita_korttiClick()
{
    if (!leikepoyta_kortti)
        return;
    if (korttilista.count() == 0)
        tyhjenna_lista();
    auto uusi = std::make_unique<TKortti>();
    uusi->Assign(*leikepoyta_kortti);
    // The pasted card is appended and becomes current.
    TKortti &kortti = korttilista.add(std::move(uusi));
    uusin_kortti = &kortti;
    nykyinen_kortti = int(korttilista.count() - 1);
    korttilista.muutettu = true;
    if (!leikepoyta_kortti->kansikuva.isEmpty()) {
        // The default name is used when no name hook is installed.
        const QString nimi = komennot.satunnainen_kansi_nimi ? komennot.satunnainen_kansi_nimi() : oletus_kansi_nimi();
        const QStringList kuvat = kopiokuvat();
        bool ok = false;
        if (!kuvat.isEmpty()) {
            const QString kuva = kuvat.first();
            const QString paate = QFileInfo(kuva).suffix();
            // The stored form uses backslashes and is resolved against the program home, like
            // other cover paths.
            const QString tallennettu = QStringLiteral("data\\kannet\\") + nimi + u'.' + paate;
            const auto kohde = nimi.isEmpty() ? std::nullopt : qlt::resolveStoredPath(qlt::programHome(), tallennettu);
            if (kohde) {
                QDir().mkpath(QFileInfo(*kohde).absolutePath());
                // An existing file is never overwritten; that case counts as a failure.
                ok = !QFileInfo::exists(*kohde) && QFile::copy(kuva, *kohde);
            }
            if (ok)
                kortti.kansikuva = tallennettu;
        }
        // On failure the pasted card keeps no cover.
        if (!ok) {
            qlt::errorBox(QStringLiteral("error while copying cover images, cover lost"));
            kortti.kansikuva.clear();
        }
        // All copy pictures are removed whatever the outcome.
        for (const QString &vanha : kuvat)
            QFile::remove(vanha);
    }
    // The clipboard is emptied, so each copy can be pasted once.
    leikepoyta_kortti.reset();
    findChild<QAction *>(QStringLiteral("Liita_kortti"))->setEnabled(false);
    updatefields();
}

// ---------------------------------------------------------------- other windows

void TMain_form::List_buttonMouseUp(Qt::MouseButton button)
{
    if (nimi_puuttuu())
        return;
    dosavefields();
    QWidget *lista = komennot.lista_ikkuna ? komennot.lista_ikkuna() : nullptr;
    // Puts the list window flush left of the main window, one pixel column shared. If that passes
    // the screen's left edge, the main window moves right. For example, width 300 at x 100 gives
    // vasen -199, so the list goes to 0 and the main window to 299.
    auto sijoita = [this, lista] {
        if (!lista)
            return;
        int vasen = x() - (lista->width() - 1);
        if (vasen < 0) {
            vasen = 0;
            move(lista->width() - 1, y());
        }
        lista->move(vasen, y());
    };
    // The left button opens the big list; other buttons open the mini list, placed beside the main
    // window.
    if (button == Qt::LeftButton) {
        kutsu(komennot.iso_lista);
    } else {
        kutsu(komennot.minilista);
        sijoita();
    }
    // With search results, answer 1 shows the results at row 1 and opens that card, and 2 falls
    // through to the full list. Any other answer, including the default 3 with no hook, stops
    // here.
    if (kysy(komennot.hakutulos_lista)) {
        const int valinta = komennot.kumpi_lista ? komennot.kumpi_lista() : 3;
        if (valinta == 1) {
            if (lista)
                lista->show();
            if (komennot.valitse_listan_entry)
                komennot.valitse_listan_entry(1);
            kutsu(komennot.valitse_kortti_listasta);
            return;
        }
        if (valinta != 2)
            return;
    }
    kutsu(komennot.tee_lista);
    // The list is placed beside the main window only when lista_sulje_nappi is false.
    if (!kysy(komennot.lista_sulje_nappi))
        sijoita();
    if (lista)
        lista->show();
    if (komennot.valitse_listan_entry)
        komennot.valitse_listan_entry(nykyinen_kortti);
    kutsu(komennot.lista_fokus);
}

void TMain_form::find_buttonClick()
{
    if (nimi_puuttuu())
        return;
    dosavefields();
    // The background stays dimmed while the search window call runs and is restored after it
    // returns.
    himmenna_tausta(40);
    qlt::guarded([this] { kutsu(komennot.etsi_nayta); });
    palauta_tausta();
}

void TMain_form::sort_buttonClick()
{
    if (nimi_puuttuu())
        return;
    dosavefields();
    himmenna_tausta(40);
    qlt::guarded([this] { kutsu(komennot.sort_nayta); });
    palauta_tausta();
    // The fields are redrawn from the current index after the sort window returns.
    updatefields();
}

void TMain_form::Sijainti_Kentta2Change()
{
    // Stores the fields, then redraws them from the current card.
    dosavefields();
    updatefields();
}
