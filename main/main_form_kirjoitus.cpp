// Typing aids of the card editor: every typed key marks the collection,
// Enter stores and moves on, Esc throws the edits away, combos and the cast
// field complete what is typed, names get capital initials, the focused
// field's label is lit, hint boxes, the growing memo and the label clicks.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/main_form_tapes.h"
#include "core/main_form_text.h"
#include "platform/ansi_case.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextDocument>

#include <algorithm>

namespace {

// Maps only A–Z to a–z by adding 32. Any other character, including Ä, Ö and Å, is returned
// unchanged, so completion matches such letters only in the same case.
QChar ascii_pieni(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// The first n characters of item equal text, ignoring ASCII case.
bool alkaa_ascii(const QString &item, const QString &text)
{
    // An item shorter than the typed text cannot start with it; this check also keeps item[i]
    // inside the item.
    if (item.size() < text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (ascii_pieni(item[i]) != ascii_pieni(text[i]))
            return false;
    return true;
}

enum class Merkki { Ei, Askelpalautin, Enter, Esc, Kirjain };

// Backspace, Return/Enter and Escape are told apart by key code, the rest by the text the key
// produces. An empty text, a control character below space, or DEL gives Ei. A key with Ctrl held
// and Alt not held also gives Ei, so shortcuts pass through untouched. A key with both Ctrl and
// Alt held still counts as typed text.
Merkki merkki(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return Merkki::Askelpalautin;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Merkki::Enter;
    case Qt::Key_Escape: return Merkki::Esc;
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty() || t[0] < u' ' || t[0] == QChar(0x7f))
        return Merkki::Ei;
    if ((e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier))
        return Merkki::Ei;
    return Merkki::Kirjain;
}

struct Muutos {
    QString uusi;  // N: the text the key would give
    int kursori;   // s': the caret after the key
};

// Steps 1 and 3 of the completion: the text the key would produce and where
// the caret would be.
Muutos laske_muutos(const QString &t, int s, int l, Merkki m, QChar c)
{
    // Worked example for a typed key: t "Fi", s 2, l 0, c 'n' gives uusi "Fin" and kursori 3.
    Muutos r;
    // Backspace removes the selection if there is one, else the character before the caret; at
    // position 0 the text stays as it is. The caret still moves back one even when a selection was
    // removed. So with "Finland" and "land" selected (s 3, l 4), uusi is "Fin" and kursori 2, and
    // completion then reselects from 2: one typed character is taken back.
    if (m == Merkki::Askelpalautin) {
        if (l > 0)
            r.uusi = t.left(s) + t.mid(s + l);
        else if (s > 0)
            r.uusi = t.left(s - 1) + t.mid(s);
        else
            r.uusi = t;
        r.kursori = s > 0 ? s - 1 : s;
    } else {
        // The typed character replaces any selection. At most 255 characters after the selection
        // are kept.
        r.uusi = t.left(s) + c + t.mid(s + l, 255);
        r.kursori = s + 1;
    }
    return r;
}

// Shows text with the caret at pos and everything after it selected.
void valitse_loppu(QLineEdit *e, const QString &text, int pos)
{
    // The caret goes to the end, then cursorBackward with mark set selects back to pos. Example:
    // "Finland" with pos 3 leaves "land" selected and the caret at 3.
    e->setText(text);
    e->setCursorPosition(int(text.size()));
    e->cursorBackward(true, int(text.size()) - pos);
}

void kirjoita_merkki(QLineEdit *e, QChar c)
{
    // insert replaces any selected text with the character.
    e->insert(QString(c));
}

} // namespace

// Returns true when the key has been used here and must not reach the field. Keys that merkki
// calls Ei are left to the field untouched.
bool TMain_form::Oma_Keypress(QWidget *sender, QKeyEvent *event)
{
    const Merkki m = merkki(event);
    if (m == Merkki::Ei)
        return false;
    // Any character, Backspace, Enter or Esc marks the collection changed, even a key refused just
    // below.
    korttilista.muutettu = true;
    const QChar c = m == Merkki::Kirjain ? event->text().at(0) : QChar();

    // A '#' is never accepted in the position field.
    if (sender == sijainti_kentta && c == u'#')
        return true;
    if (m == Merkki::Esc) {
        // Esc shows the fields again with updatefields, and dosavefields is not run first, so the
        // edits are not stored.
        updatefields();
        return true;
    }
    // Enter stores the fields, shows them again and moves to the next empty field from the focused
    // one (-1). In the cast field, Enter is handled below instead.
    if (m == Merkki::Enter && sender != paanayttelijat_kentta) {
        dosavefields();
        updatefields();
        siirry_seuraavaan_kenttaan(-1);
        return true;
    }

    // A capital is due at the start of the text, or after a space or a comma. The caret or
    // selection start must be at least 2 for the second case.
    auto iso_alkukirjain = [](QLineEdit *e) {
        const int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        const QString t = e->text();
        return s == 0 || (s >= 2 && (t[s - 1] == u' ' || t[s - 1] == u','));
    };

    if (sender == paanayttelijat_kentta) {
        // Enter on a completed name accepts it: the selection goes and the caret moves to the end.
        if (m == Merkki::Enter && paanayttelijat_kentta->hasSelectedText()) {
            paanayttelijat_kentta->deselect();
            paanayttelijat_kentta->end(false);
            return true;
        }
        const bool rakennettavaa = asetukset_form().BuildFromCurrent.value() || asetukset_form().BuildFromDB.value();
        // The list of names is built when a key reaches the cast field while the list is empty and
        // either build setting is on.
        if (nimilista.isEmpty() && rakennettavaa) {
            // The window takes no input meanwhile, which takes the focus and
            // the selection from the field: both come back before the key.
            QLineEdit *e = paanayttelijat_kentta;
            // The selection is saved here because disabling the window takes both the focus and
            // the selection from the field.
            const int valinta = e->selectionStart();
            const int valittu = int(e->selectedText().size());
            const int kursori = e->cursorPosition();
            setEnabled(false);
            const QString otsikko = windowTitle();
            setWindowTitle(kieli.hae(QStringLiteral("Main.BuildingActorList")));
            qlt::guarded([] {
                if (asetukset_form().BuildFromCurrent.value())
                    lisaa_nimilistaan(korttilista);
                if (asetukset_form().BuildFromDB.value()) {
                    // The internal database is read in only if it is empty. It is cleared again
                    // when the internal database is off, so only its names stay.
                    if (tietokanta.count() == 0)
                        lue_sisainen_tietokanta();
                    lisaa_nimilistaan(tietokanta);
                    if (!asetukset_form().enable_internal_db.value())
                        tietokanta.clear();
                }
            });
            setWindowTitle(otsikko);
            setEnabled(true);
            e->setFocus();
            // valinta < 0 means there was no selection. A caret at the selection start means the
            // text was selected backwards, so a negative length puts the caret back there.
            // Example: valinta 3, valittu 4, kursori 3 gives setSelection(7, -4).
            if (valinta < 0)
                e->setCursorPosition(kursori);
            else if (kursori == valinta)
                e->setSelection(valinta + valittu, -valittu);
            else
                e->setSelection(valinta, valittu);
        }
        // Completion comes first; if it takes the key, no capital is applied.
        if (taydenna_nimi(paanayttelijat_kentta, event))
            return true;
        // The capital is written only when ansiUpper changes the character; otherwise the field
        // types it itself.
        if (m == Merkki::Kirjain && iso_alkukirjain(paanayttelijat_kentta) && qlt::ansiUpper(c) != c) {
            kirjoita_merkki(paanayttelijat_kentta, qlt::ansiUpper(c));
            return true;
        }
        return false;
    }

    // Director initials are capitalised by hand: a–z by subtracting 32, plus ä, ö and å. Any other
    // letter is left to the field.
    if (sender == Ohjaaja_Kentta) {
        if (m == Merkki::Kirjain && iso_alkukirjain(Ohjaaja_Kentta)) {
            QChar iso = c;
            if (c >= u'a' && c <= u'z')
                iso = QChar(c.unicode() - 32);
            else if (c == u'ä')
                iso = u'Ä';
            else if (c == u'ö')
                iso = u'Ö';
            else if (c == u'å')
                iso = u'Å';
            if (iso != c) {
                kirjoita_merkki(Ohjaaja_Kentta, iso);
                return true;
            }
        }
        return false;
    }

    // A combo first tries completion from its items. The format combo always swallows the key,
    // because it passes the key to its line edit itself and then shows or hides the DVD fields
    // from the resulting text.
    if (auto *combo = qobject_cast<QComboBox *>(sender)) {
        const bool niela = taydenna_valinta(combo, event);
        if (combo == formaatti_kentta) {
            if (!niela) {
                // Let the field take the key first, then look at the result.
                static_cast<QObject *>(combo->lineEdit())->event(event);
            }
            if (sisaltaa(QStringLiteral("DVD"), formaatti_kentta->currentText()))
                nayta_dvd_kentat();
            else
                piilota_dvd_kentat();
            return true;
        }
        return niela;
    }
    return false;
}

bool TMain_form::taydenna_valinta(QComboBox *combo, QKeyEvent *event)
{
    // Only typed characters and Backspace are completed; other keys go to the combo.
    const Merkki m = merkki(event);
    if (m != Merkki::Kirjain && m != Merkki::Askelpalautin)
        return false;
    QLineEdit *e = combo->lineEdit();
    if (!e)
        return false;
    const QString t = e->text();
    const int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int l = int(e->selectedText().size());
    const Muutos r = laske_muutos(t, s, l, m, m == Merkki::Kirjain ? event->text().at(0) : QChar());
    // Backspace at the start (nothing completed before the caret) removes
    // one character or the selection as the field itself does.
    if (r.uusi.isEmpty() || r.kursori == 0)
        return false;
    // The first item in the combo's order whose start matches the would-be text, ignoring ASCII
    // case, is chosen. The item's full text is shown with its part after the caret selected.
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (alkaa_ascii(item, r.uusi)) {
            combo->setCurrentIndex(i);
            valitse_loppu(e, item, r.kursori);
            return true;
        }
    }
    return false;
}

// Completes only the name after the last comma, from nimilista. For example, t "Ann Lee, Bo" with
// the caret at 11 and 'b' typed gives uusi "Ann Lee, Bob" and the piece "Bob". A name "Bobby X"
// then shows "Ann Lee, Bobby X" with the part after 12 selected.
bool TMain_form::taydenna_nimi(QLineEdit *edit, QKeyEvent *event)
{
    const Merkki m = merkki(event);
    if (m != Merkki::Kirjain && m != Merkki::Askelpalautin)
        return false;
    const QString t = edit->text();
    const int s = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int l = int(edit->selectedText().size());
    const qsizetype pilkku = t.lastIndexOf(u',') + 1; // 1-based, 0 for none
    // A comma in the first position does not count, so the whole text is then the piece.
    const bool on_pilkku = pilkku > 1;
    const qsizetype p = on_pilkku ? pilkku : 1;

    const Muutos r = laske_muutos(t, s, l, m, m == Merkki::Kirjain ? event->text().at(0) : QChar());
    if (r.uusi.isEmpty() || r.kursori == 0)
        return false;
    QString pala;
    if (!on_pilkku)
        pala = r.uusi;
    else if (l > 0)
        pala = r.uusi.mid(p, s + 1 - p);
    else
        pala = r.uusi.mid(p);
    // Leading spaces after the comma are not part of the name searched for.
    while (!pala.isEmpty() && pala[0] == u' ')
        pala.remove(0, 1);

    if (on_pilkku && l > 0 && !pala.isEmpty() && r.uusi.indexOf(pala) == r.kursori) {
        edit->setText(r.uusi.chopped(1));
        edit->end(false);
        return true;
    }
    debuggaa(QStringLiteral("findStr=") + pala + u'|');
    debuggaa(QStringLiteral("TmpStr=") + r.uusi + u'|');
    debuggaa(QStringLiteral("text=") + t + u'|');
    // An empty piece, such as just after ", ", completes nothing and leaves the key to the field.
    if (pala.isEmpty())
        return false;
    // The first name in list order that starts with the piece, ignoring ASCII case, wins.
    for (const QString &nimi : std::as_const(nimilista)) {
        if (alkaa_ascii(nimi, pala)) {
            valitse_loppu(edit, r.uusi.chopped(pala.size()) + nimi, r.kursori);
            return true;
        }
    }
    return false;
}

// Starts from the second entry of the list. Each card's cast, director and first extra field are
// split at commas and trimmed. Empty pieces and repeats are appended as they are.
void lisaa_nimilistaan(const TOmaList &list)
{
    for (qsizetype i = 1; i < list.count(); ++i) {
        const TKortti &k = list[i];
        const QString kaikki = k.paanayttelijat + u',' + k.ohjaaja + u',' + k.lisatieto[0];
        for (const QString &pala : kaikki.split(u','))
            nimilista.append(pala.trimmed());
    }
}

// ---------------------------------------------------------------- focus and labels

void TMain_form::OnEnterDoHilight(QObject *sender)
{
    // An empty position field on a card with a tape gets the tape's next free position.
    // m_paivittaa is set around the change and restored to its earlier value, so a caller that had
    // set it keeps it.
    if (sender == sijainti_kentta && sijainti_kentta->currentText().isEmpty() && !kasetilla_kentta->text().isEmpty()) {
        const bool was = m_paivittaa;
        m_paivittaa = true;
        sijainti_kentta->setEditText(seuraava_vapaa_paikka(kasetilla_kentta->text()));
        m_paivittaa = was;
    }
    // A hint is placed only when none is showing; one already shown keeps its place and text.
    if (!hintmemo->isVisible()) {
        auto nayta = [this](int top, int left, int width, int height, const QStringList &rivit) {
            hintmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
            hintmemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            hintmemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            hintmemo->setFrameShape(QFrame::Box);
            hintmemo->setLineWidth(1);
            hintmemo->document()->setDocumentMargin(1);
            hintmemo->setGeometry(left, top, width, height);
            hintmemo->setPlainText(rivit.join(u'\n'));
            hintmemo->show();
            hintmemo->raise();
        };
        if (sender == dvd_type_kentta) {
            nayta(15, 403, 249, 105,
                  {QStringLiteral("          DVD Disc type"), QStringLiteral("----------------------------------"),
                   QStringLiteral("SS/SL = Single Side / Single Layer"), QStringLiteral("SS/DL = Single Side / Double Layer"),
                   QStringLiteral("DS/SL = Double Side / Single Layer"), QStringLiteral("DS/ML = Double Side / Multi  Layer"),
                   QStringLiteral("DS/DL = Double Side / Double Layer")});
        } else if (sender == region_kentta) {
            nayta(100, 512, 86, 20, {kieli.hae(QStringLiteral("Main.Hint.DVDRegion"))});
        } else if (sender == sijainti_kentta) {
            const QString teksti = kieli.hae(QStringLiteral("Main.Hint.Position"));
            // The text's width plus the frame and margins of the box.
            const int w = QFontMetrics(hintmemo->font()).horizontalAdvance(teksti) + 2 * hintmemo->frameWidth() + 4;
            // The box's right edge lands at 652 whatever the text width, since 644 - w + (w + 8) =
            // 652.
            nayta(131, 644 - w, w + 8, 21, {teksti});
        } else if (sender == AlkupNimi_kentta) {
            // A long name narrows the field; the box stays wide enough for its text
            // and within the window.
            const QString teksti = kieli.hae(QStringLiteral("Main.Hint.MovieOriginalName"));
            const int tarve = QFontMetrics(hintmemo->font()).horizontalAdvance(teksti) + 2 * hintmemo->frameWidth() + 12;
            const int leveys = std::max(AlkupNimi_kentta->width(), tarve);
            // The box starts at the field's left edge, moved left if needed to fit inside the
            // parent, but never past 0. Example: parent width 700, leveys 300, field x 500 gives a
            // left edge of 400.
            const int vasen = std::max(0, std::min(AlkupNimi_kentta->x(), hintmemo->parentWidget()->width() - leveys));
            nayta(36, vasen, leveys, 20, {teksti});
        }
    }
    korosta_kentta(sender);
}

void TMain_form::korosta_kentta(QObject *sender)
{
    // Nothing is lit while the list holds only its first entry or the window is not active.
    if (korttilista.count() <= 1 || !isActiveWindow())
        return;
    QWidget *fokus = QApplication::focusWidget();
    // The hint box must not keep the focus: it moves on to the next empty field. That call ends in
    // korosta_kentta(nullptr) with the focus possibly still here, and the static flag stops the
    // loop.
    if (fokus && fokus == hintmemo) {
        // Moving on ends here again; when no field is empty the focus stays.
        static bool siirtymassa = false;
        if (!siirtymassa) {
            const QScopedValueRollback<bool> palautus(siirtymassa, true);
            siirry_seuraavaan_kenttaan(-1);
        }
        return;
    }
    aseta_tekstivarit();
    const QColor vari = asetukset_form().asetukset.MainForm_hilighted;
    auto valaise = [&vari](QLabel *l) {
        if (!l)
            return;
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, vari);
        l->setPalette(pal);
    };
    auto nimiko = [this](QObject *kentta) -> QLabel * {
        if (kentta == nimi_kentta) return Nimi;
        if (kentta == paanayttelijat_kentta) return Paanayttelijat;
        if (kentta == kesto_kentta) return Kesto;
        if (kentta == formaatti_kentta || kentta == region_kentta || kentta == dvd_type_kentta) return Formaatti;
        if (kentta == Vuosi_Kentta) return Vuosi;
        if (kentta == kasetilla_kentta || kentta == sijainti_kentta) return Kasetilla;
        if (kentta == Ohjaaja_Kentta) return Ohjaaja;
        if (kentta == Kasikirjoitus_kentta) return Kasikirjoitus;
        if (kentta == Kommentti_Kentta) {
            if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
                const int tila = korttilista[nykyinen_kortti].muistionakyma;
                // muistionakyma 0 lights Juoni, 1 lights Kommentit, and any other value lights no
                // label.
                return tila == 0 ? Juoni : tila == 1 ? Kommentit : nullptr;
            }
            return nullptr;
        }
        if (kentta == lainassa_kentta) return Lainassa;
        if (kentta == luokitus_kentta) return Luokitus;
        if (kentta == aani_kentta) return Aani;
        if (kentta == maa_kentta) return Maa;
        if (kentta == vari_kentta) return Varit;
        if (kentta == kuvasuhde_kentta) return kuvasuhde;
        return nullptr;
    };
    QObject *kentta = fokus;
    // A combo's line edit maps to its combo, so the combo's label is the one lit.
    if (auto *le = qobject_cast<QLineEdit *>(fokus))
        if (auto *c = qobject_cast<QComboBox *>(le->parent()))
            kentta = c;
    if (fokus && fokus->window() == this)
        valaise(nimiko(kentta));
    // While a combo's drop-down list is open, the focus is in the popup window and the check above
    // lights nothing. These combos are therefore lit by sender instead.
    for (QObject *c : {static_cast<QObject *>(luokitus_kentta), static_cast<QObject *>(maa_kentta),
                       static_cast<QObject *>(vari_kentta), static_cast<QObject *>(kuvasuhde_kentta),
                       static_cast<QObject *>(formaatti_kentta), static_cast<QObject *>(aani_kentta),
                       static_cast<QObject *>(sijainti_kentta)})
        if (sender == c)
            valaise(nimiko(c));
}

// ---------------------------------------------------------------- memo and labels

void TMain_form::Kommentti_KenttaMouseMove()
{
    // The memo grows only when its text is longer than 135 characters.
    if (Kommentti_Kentta->toPlainText().size() <= 135)
        return;
    Lainassa->hide();
    Extrat->hide();
    Kasikirjoitus->hide();
    const int tila = nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()
                         ? korttilista[nykyinen_kortti].muistionakyma
                         : 0;
    if (tila == 0) {
        Juoni->move(Juoni->x(), 248);
        Kommentit->hide();
    } else if (tila == 1) {
        Kommentit->move(Kommentit->x(), 248);
        Juoni->hide();
    }
    Kommentti_Kentta->move(Kommentti_Kentta->x(), 248);
    muistio_laajennettu = true;
    // Leaving the script field this way runs no focus-out rules, so its text is stored before the
    // focus moves to the memo.
    if (Kasikirjoitus_kentta->hasFocus()) {
        dosavefields();
        Kommentti_Kentta->setFocus(Qt::OtherFocusReason);
    }
    Kommentti_Kentta->resize(Kommentti_Kentta->width(), 114);
    Kommentti_Kentta->raise();
    // Over 320 characters do not fit the grown memo, so the scroll bar is shown.
    if (Kommentti_Kentta->toPlainText().size() > 320)
        Kommentti_Kentta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Moving the mouse over the client area shrinks a grown memo back to 49 pixels high and shows the
// labels it covered again.
void TMain_form::FormMouseMove(const QPoint &globalPos)
{
    if (muistio_laajennettu) {
        Juoni->move(Juoni->x(), 280);
        Kommentit->move(Kommentit->x(), 296);
        Lainassa->show();
        Kasikirjoitus->show();
        // The extras label comes back only for a DVD format.
        Extrat->setVisible(sisaltaa(QStringLiteral("DVD"), formaatti_kentta->currentText()));
        Juoni->show();
        Kommentit->show();
        muistio_laajennettu = false;
        Kommentti_Kentta->setGeometry(Kommentti_Kentta->x(), 280, Kommentti_Kentta->width(), 49);
        Kommentti_Kentta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Kommentti_Kentta->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The hook runs only when both coordinates changed since the last move. A purely horizontal or
    // vertical move does not run it.
    if (globalPos.x() != m_viime_hiiri.x() && globalPos.y() != m_viime_hiiri.y() && komennot.viivasta_kansien_purku)
        komennot.viivasta_kansien_purku();
    m_viime_hiiri = globalPos;
}

// The length label switches between minutes and hours. tunteina takes the old minutes value, so
// the two settings stay opposite. They are written to the settings file and the fields are shown
// again in the new unit.
void TMain_form::textclick(QLabel *label)
{
    if (label == Kasikirjoitus) {
        dosavefields();
        if (komennot.muuta_kentan_nimi)
            komennot.muuta_kentan_nimi();
    } else if (label == Kesto) {
        dosavefields();
        const bool minuutit = asetukset_form().minuutteina.value();
        asetukset_form().minuutteina.set(!minuutit);
        asetukset_form().tunteina.set(minuutit);
        qlt::guarded([] { asetukset_form().Kirjoita_ini(); });
        updatefields();
    }
}
