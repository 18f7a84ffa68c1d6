/*
 * Looks up the movie being edited in the internal database and lets the user pick a matching card
 * whose details fill the main window's fields. WMHaeSisaisesta (a single look-up) or
 * taydenna_tietokanta_paremmin (every card, in update mode) calls hae_sisaisesta_tietokannasta.
 * That function gathers index hits through we_have_a_match into vaihtoehdot, and nayta_vaihtoehdot
 * fills, sizes and runs the one global window. kopioi_vaihtoehto previews a candidate in the
 * fields without marking the collection changed; accepting stores it with an undo point, and
 * cancelling redraws the stored card. After each look-up FormClose drops the candidates and the
 * loaded database, so the next look-up reads them again.
 */
#include "internet/valitse_oikea_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/sisainen_haku.h"
#include "core/tiedostonkasittely.h"
#include "main/main_form_code.h"
#include "main/peruuta_muutokset.h"
#include "platform/interaction.h"
#include "platform/posted_windows.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

// The one window every look-up uses; while it is null, look-ups do nothing.
Tvalitse_oikea_form *valitse_oikea_form = nullptr;

// Candidate indices into tietokanta as decimal strings; row r of lista shows vaihtoehdot[r].
QStringList vaihtoehdot;

namespace {

// Whether the Tools command runs, which looks up nothing but its own
// update-mode candidates.
bool tyokalu_kaynnissa = false;
// Set while the focus moves on after the window closed, so that leaving the
// name field then starts no second look-up.
bool ohita_haku = false;

TKortti *valittu_ehdokas()
{
    // A missing window, a row outside the list, an unparsable entry, or an index of 0 or past the
    // database all give null.
    if (!valitse_oikea_form)
        return nullptr;
    const int rivi = valitse_oikea_form->lista->currentRow();
    if (rivi < 0 || rivi >= vaihtoehdot.size())
        return nullptr;
    bool ok = false;
    const int i = vaihtoehdot.at(rivi).toInt(&ok);
    if (!ok || i < 1 || i >= tietokanta.count())
        return nullptr;
    return &tietokanta[i];
}

TKortti *nykyinen()
{
    // Index 0 and indices past the list give null, so no card is edited.
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return nullptr;
    return &korttilista[nykyinen_kortti];
}

// The fields a candidate can change, as the card holds them.
QStringList kortin_tiedot(const TKortti &k)
{
    // Only the first extra field and its name take part, the only ones kopioi_vaihtoehto writes.
    return {k.nimi, k.alkup_nimi, k.luokitus, k.maa, k.kesto, k.vuosi, k.varit, k.paanayttelijat, k.ohjaaja,
            k.juoni, k.formaatti, k.aani, k.lisatieto[0], k.lisatieto_nimi[0]};
}

} // namespace

// ---------------------------------------------------------------- window

Tvalitse_oikea_form::Tvalitse_oikea_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("valitse_oikea_form"));
    lista = new QListWidget(this);
    lista->setObjectName(QStringLiteral("lista"));
    // The list starts one row high; nayta_vaihtoehdot resizes it for the candidates.
    lista->setGeometry(8, 8, kLeveys - 16, 4 + kRivi);
    hyvaksy_button = new QPushButton(this);
    hyvaksy_button->setObjectName(QStringLiteral("hyvaksy_button"));
    peruuta_button = new QPushButton(this);
    peruuta_button->setObjectName(QStringLiteral("peruuta_button"));
    nayta_alkup_button = new QPushButton(QStringLiteral("&Näytä kortin alkuperäiset tiedot"), this);
    nayta_alkup_button->setObjectName(QStringLiteral("nayta_alkup_button"));
    nayta_alkup_button->hide();
    for (QPushButton *b : {hyvaksy_button, peruuta_button, nayta_alkup_button})
        b->setAutoDefault(false);
    hyvaksy_button->setGeometry(8, 29, 110, 23);
    nayta_alkup_button->setGeometry(126, 29, 198, 23);
    peruuta_button->setGeometry(kLeveys - 118, 29, 110, 23);

    connect(lista, &QListWidget::itemClicked, this, [this] { listaClick(); });
    // Moving through the list with the keys shows each candidate like a click.
    connect(lista, &QListWidget::currentRowChanged, this, [this](int rivi) {
        // Row -1 from clearing, and changes while the window is hidden, show nothing.
        if (rivi >= 0 && isVisible())
            listaClick();
    });
    connect(hyvaksy_button, &QPushButton::clicked, this, [this] { hyvaksy_buttonClick(); });
    connect(peruuta_button, &QPushButton::clicked, this, [this] { peruuta_buttonClick(); });
    connect(nayta_alkup_button, &QPushButton::clicked, this, [this] { nayta_alkup_buttonClick(); });
    // The window sees every key before its controls do.
    for (QWidget *w : {static_cast<QWidget *>(lista), static_cast<QWidget *>(hyvaksy_button),
                       static_cast<QWidget *>(peruuta_button), static_cast<QWidget *>(nayta_alkup_button)})
        w->installEventFilter(this);
    setFixedSize(kLeveys, 4 + kRivi + 65 - kKehys);
}

void Tvalitse_oikea_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred over the parent's window, or else the main window; with neither, it stays where it
    // is.
    if (QWidget *p = parentWidget() ? parentWidget()->window() : Main_form) {
        move(pos() + p->frameGeometry().center() - frameGeometry().center());
    }
    FormShow();
}

void Tvalitse_oikea_form::FormShow()
{
    // In update mode nothing is shown until the user picks a candidate.
    if (!nayta_alkup_button->isHidden()) {
        nayta_alkup_button->setFocus();
        // The row is cleared with signals blocked, so no candidate is previewed.
        const QSignalBlocker esto(lista);
        lista->setCurrentRow(-1);
        lista->clearSelection();
    } else {
        lista->setFocus();
    }
}

void Tvalitse_oikea_form::listaClick()
{
    // Both a current row and a selection are needed, so a cleared selection previews nothing.
    if (lista->currentRow() < 0 || lista->selectedItems().isEmpty())
        return;
    kopioi_vaihtoehto();
}

void Tvalitse_oikea_form::hyvaksy_buttonClick()
{
    if (!Main_form) {
        accept();
        return;
    }
    TKortti *k = nykyinen();
    // The card still holds what it held before the window: the candidate is
    // only in the fields until now.
    TKortti ennen;
    // The snapshot is taken before dosavefields copies the previewed candidate into the card.
    if (k)
        ennen.Assign(*k);
    Main_form->dosavefields();
    // The held-back plot goes in only if the card's plot is still empty after saving.
    if (k && odottava_juoni && k->juoni.isEmpty())
        k->juoni = *odottava_juoni;
    odottava_juoni.reset();
    // The collection is marked changed, and an undo point saved, only when an accepted field
    // really differs.
    if (k && kortin_tiedot(*k) != kortin_tiedot(ennen)) {
        korttilista.muutettu = true;
        // Undo takes back the accepted candidate, not the typing before it.
        if (peruutus)
            peruutus->tallenna_tila(ennen);
    }
    Main_form->updatefields();
    accept();
}

void Tvalitse_oikea_form::peruuta_buttonClick()
{
    // updatefields redraws the stored card, discarding the preview.
    odottava_juoni.reset();
    if (Main_form)
        Main_form->updatefields();
    QDialog::reject();
}

void Tvalitse_oikea_form::reject()
{
    // Esc and every other rejection take the same path as the cancel button.
    peruuta_buttonClick();
}

void Tvalitse_oikea_form::nayta_alkup_buttonClick()
{
    // Returns the fields to the stored card and clears the row with signals blocked, so clicking a
    // row previews it again.
    odottava_juoni.reset();
    if (Main_form)
        Main_form->updatefields();
    const QSignalBlocker esto(lista);
    lista->setCurrentRow(-1);
    lista->clearSelection();
}

bool Tvalitse_oikea_form::FormKeyDown(int key)
{
    debuggaa(QStringLiteral("key=") + QString::number(key));
    // Return, Enter, Y and K accept; N and E cancel; any other key, such as an arrow, goes on to
    // the control.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Y:
    case Qt::Key_K:
        hyvaksy_buttonClick();
        return true;
    case Qt::Key_N:
    case Qt::Key_E:
        peruuta_buttonClick();
        return true;
    default:
        return false;
    }
}

bool Tvalitse_oikea_form::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses on the four filtered controls reach FormKeyDown only while the window is
    // visible, and handled keys go no further.
    if (event->type() == QEvent::KeyPress && isVisible())
        return FormKeyDown(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

void Tvalitse_oikea_form::FormClose()
{
    // Dropping the database here makes the next look-up load it again from file.
    vaihtoehdot.clear();
    tietokanta.clear();
    pudota_tietokannan_hakemisto();
    debuggaa(QStringLiteral("Tietokanta vapautettu muistista/tyhjennetty!"));
}

// ---------------------------------------------------------------- look-up

void lisaa_vaihtoehto(int i)
{
    vaihtoehdot << QString::number(i);
}

void we_have_a_match(int i)
{
    TMain_form *m = Main_form;
    const TKortti &c = tietokanta[i];
    debuggaa(QStringLiteral("we_have_a_match: ") + c.nimi + QStringLiteral(" = ") + m->nimi_kentta->text());
    // Sums the lengths of eight fields of the form and of the candidate, with the duration
    // normalised by tunnit2min on both sides. The candidate is kept only when its sum is strictly
    // larger: a form at 12 and a candidate at 30 adds it, while 30 against 30 does not.
    const qsizetype l1 = m->luokitus_kentta->currentText().size() + m->maa_kentta->currentText().size()
        + m->aani_kentta->currentText().size() + m->paanayttelijat_kentta->text().size()
        + m->Ohjaaja_Kentta->text().size() + m->Vuosi_Kentta->text().size()
        + tunnit2min(m->kesto_kentta->text()).size() + m->vari_kentta->currentText().size();
    debuggaa(QStringLiteral("L1 (we_have_a_match) = ") + QString::number(l1));
    const qsizetype l2 = c.luokitus.size() + c.maa.size() + c.aani.size() + c.paanayttelijat.size()
        + c.ohjaaja.size() + c.vuosi.size() + tunnit2min(c.kesto).size() + c.varit.size();
    if (l1 < l2) {
        lisaa_vaihtoehto(i);
        debuggaa(QStringLiteral("lisatty match listaan (L1>L2)"));
    }
}

void hae_sisaisesta_tietokannasta(bool paivitys)
{
    TMain_form *m = Main_form;
    if (!m || !valitse_oikea_form)
        return;
    const QString nimi = m->nimi_kentta->text();
    // A name shorter than two characters starts no look-up.
    if (nimi.size() < 2)
        return;
    debuggaa(QStringLiteral("tietokanta.count #1 = ") + QString::number(tietokanta.count()));
    // The database is loaded only on demand.
    if (tietokanta.count() == 0)
        lue_sisainen_tietokanta();
    debuggaa(QStringLiteral("tietokanta.count #2 = ") + QString::number(tietokanta.count()));

    const QString otsikko = m->windowTitle();
    // The title is restored only after the modal window inside nayta_vaihtoehdot has closed.
    m->setWindowTitle(kieli.hae(QStringLiteral("Main.SearchingFromInternalDatabase")));
    const THakutulos tulos = tietokannan_hakemisto().hae(nimi);
    std::vector<bool> tarkka(size_t(std::min(tietokanta.count(), kHaettaviaKortteja + 1)), false);
    // Exact hits are marked so that a word hit on the same card is not offered twice.
    for (const int i : tulos.tarkat) {
        we_have_a_match(i);
        tarkka[size_t(i)] = true;
    }
    for (const int i : tulos.sanat) {
        if (tarkka[size_t(i)]) {
            debuggaa(QStringLiteral("ei lisätä listaan (a=") + QString::number(i) + u')');
            continue;
        }
        we_have_a_match(i);
    }
    nayta_vaihtoehdot(paivitys);
    m->setWindowTitle(otsikko);
}

void nayta_vaihtoehdot(bool paivitys)
{
    TMain_form *m = Main_form;
    Tvalitse_oikea_form *w = valitse_oikea_form;
    // The typing is stored first, so that kopioi_vaihtoehto keeps any field the user filled.
    m->dosavefields();
    const qsizetype n = vaihtoehdot.size();
    w->setWindowTitle(n == 1 ? QStringLiteral("Hyväksytäänkö nämä tiedot?")
                             : QStringLiteral("Valitse oikeat tiedot [") + QString::number(n) + QStringLiteral(" löytyi]"));
    // With no candidates the window is not shown and FormClose is not run.
    if (n == 0)
        return;

    w->odottava_juoni.reset();
    {
        // With signals blocked, neither filling the list nor selecting row 0 previews anything;
        // normal mode previews through its own call below, and in update mode FormShow clears the
        // row.
        const QSignalBlocker esto(w->lista);
        w->lista->clear();
        for (const QString &v : vaihtoehdot) {
            const TKortti &c = tietokanta[v.toInt()];
            // Each row shows the name, with the format in parentheses when one is set.
            w->lista->addItem(c.formaatti.isEmpty() ? c.nimi : c.nimi + QStringLiteral(" (") + c.formaatti + u')');
        }
        w->lista->setCurrentRow(0);
    }

    // Grows one row per candidate plus 4; above 210 the fixed kListaEnintaan is used. The buttons
    // sit 12 below the list and the window grows with it.
    int korkeus = Tvalitse_oikea_form::kRivi * int(n) + 4;
    if (korkeus > 210)
        korkeus = Tvalitse_oikea_form::kListaEnintaan;
    w->lista->resize(w->lista->width(), korkeus);
    for (QPushButton *b : {w->hyvaksy_button, w->peruuta_button, w->nayta_alkup_button})
        b->move(b->x(), korkeus + 12);
    w->setFixedSize(Tvalitse_oikea_form::kLeveys, korkeus + 65 - Tvalitse_oikea_form::kKehys);

    // Update mode starts with no preview and offers the stored details; normal mode previews the
    // first candidate at once.
    if (paivitys) {
        w->setWindowTitle(QStringLiteral("Mahdollisesti paremmat tiedot löytyivät..."));
        w->peruuta_button->setText(QStringLiteral("&Älä päivitä"));
        w->hyvaksy_button->setText(QStringLiteral("&Päivitä tiedot"));
        w->nayta_alkup_button->show();
    } else {
        w->nayta_alkup_button->hide();
        w->peruuta_button->setText(QStringLiteral("&Peruuta"));
        w->hyvaksy_button->setText(QStringLiteral("&Hyväksy tiedot"));
        kopioi_vaihtoehto();
    }

    qlt::guarded([w] { qlt::ui().execModal(*w); });
    // Runs however the window closed, so each look-up ends with the database unloaded.
    w->FormClose();

    // Taken back while the user typed on, it leaves the keyboard where it was.
    if (!paivitys && !qlt::postedWindowWithdrawn()) {
        // Set before moving on, and cleared by the queued call, so the look-up that moving on
        // posts is skipped.
        ohita_haku = true;
        m->siirry_seuraavaan_kenttaan(0);
        // Queued behind the look-up that moving on posts; on the application,
        // so that it runs even when the main window is gone by then.
        QMetaObject::invokeMethod(qApp, [] { ohita_haku = false; }, Qt::QueuedConnection);
    }
}

void kopioi_vaihtoehto()
{
    TMain_form *m = Main_form;
    const TKortti *c = valittu_ehdokas();
    const TKortti *k = nykyinen();
    if (!m || !c || !k)
        return;
    // Showing a candidate is no edit; accepting it is.
    const bool muutettu = korttilista.muutettu;

    // Each candidate is shown over the card as stored, never over another
    // candidate. It only fills what the card leaves empty: the typing before
    // the look-up is stored by then, so a field the user filled is kept.
    valitse_oikea_form->odottava_juoni.reset();
    // The stored card is redrawn first, so each preview starts from it and not from a previous
    // candidate.
    m->updatefields();
    // A field is filled only when the card's stored value is empty and the candidate has one; for
    // example, a stored year "" with candidate "1999" shows 1999, while a stored "2001" stays.
    const auto teksti = [](QLineEdit *kentta, const QString &oma, const QString &arvo) {
        if (oma.isEmpty() && !arvo.isEmpty())
            kentta->setText(arvo);
    };
    const auto valinta = [](QComboBox *kentta, const QString &oma, const QString &arvo) {
        if (oma.isEmpty() && !arvo.isEmpty())
            kentta->setEditText(arvo);
    };
    // The name was the question and the candidate its answer: the chosen
    // movie's name is taken whatever was typed.
    teksti(m->nimi_kentta, QString(), c->nimi);
    teksti(m->AlkupNimi_kentta, k->alkup_nimi, c->alkup_nimi);
    valinta(m->luokitus_kentta, k->luokitus, c->luokitus);
    valinta(m->maa_kentta, k->maa, c->maa);
    teksti(m->kesto_kentta, k->kesto, c->kesto);
    teksti(m->Vuosi_Kentta, k->vuosi, c->vuosi);
    valinta(m->vari_kentta, k->varit, c->varit);
    teksti(m->paanayttelijat_kentta, k->paanayttelijat, c->paanayttelijat);
    teksti(m->Ohjaaja_Kentta, k->ohjaaja, c->ohjaaja);
    valinta(m->formaatti_kentta, k->formaatti, c->formaatti);
    valinta(m->aani_kentta, k->aani, c->aani);

    // In another memo view the plot is held in odottava_juoni and written only when accepted.
    if (k->juoni.isEmpty() && !c->juoni.isEmpty()) {
        // The memo holds the plot only in its plot view; the comments and the
        // extras are never written over.
        if (k->muistionakyma != 0)
            valitse_oikea_form->odottava_juoni = c->juoni;
        else
            m->Kommentti_Kentta->setPlainText(c->juoni);
    }

    // The first extra field is copied only into an empty script field whose label still has its
    // default text; the label takes the candidate's name for it when one is given.
    if (!c->lisatieto[0].isEmpty() && m->Kasikirjoitus_kentta->text().isEmpty()
        && m->Kasikirjoitus->text() == u"Käsikirjoitus:") {
        if (!c->lisatieto_nimi[0].isEmpty())
            m->Kasikirjoitus->setText(c->lisatieto_nimi[0]);
        m->Kasikirjoitus_kentta->setText(c->lisatieto[0]);
    }
    // Restores the flag that updatefields and the field edits may have changed.
    korttilista.muutettu = muutettu;
}

// ---------------------------------------------------------------- Tools command

void taydenna_tietokanta_paremmin()
{
    TMain_form *m = Main_form;
    if (!m)
        return;
    // With the internal database disabled, the command only reports it.
    if (!asetukset_form().enable_internal_db.value()) {
        qlt::errorBox(kieli.hae(QStringLiteral("Main.InternalDBDisabled")));
        return;
    }
    m->dosavefields();
    // Cards 1 to count-1; maara is fixed at the start, and the loop also stops if the list
    // shrinks.
    const int maara = int(korttilista.count()) - 1;
    auto &h = tiedostohookit();
    // While set, WMHaeSisaisesta does nothing, so only this loop's look-ups run.
    tyokalu_kaynnissa = true;
    if (h.nayta_progress)
        h.nayta_progress();
    // Closes the progress window and clears the flag however the loop ends.
    const auto valmis = qScopeGuard([&h] {
        if (h.sulje_progress)
            h.sulje_progress();
        tyokalu_kaynnissa = false;
    });
    qlt::guarded([&] {
        for (int a = 1; a <= maara && a < korttilista.count(); ++a) {
            if (h.progress_teksti)
                h.progress_teksti(QString::number(a) + QStringLiteral(" / ") + QString::number(maara));
            // Each card in turn is made current, shown, looked up in update mode and saved.
            nykyinen_kortti = a;
            m->updatefields();
            m->repaint();
            hae_sisaisesta_tietokannasta(true);
            m->dosavefields();
        }
    });
}

void WMHaeSisaisesta()
{
    // Skipped while moving on after a look-up, while the tool runs, or when the internal database
    // is disabled.
    if (ohita_haku || tyokalu_kaynnissa || !asetukset_form().enable_internal_db.value())
        return;
    // A collection being read or written (the working file exists), the
    // main window hidden or closing, or a look-up already showing its window.
    if (QFile::exists(qlt::homePath(QString::fromUtf16(kAvattu))) || !Main_form || Main_form->lopetettu
        || !Main_form->isVisible() || (valitse_oikea_form && valitse_oikea_form->isVisible()))
        return;
    // A single look-up, in normal mode.
    hae_sisaisesta_tietokannasta(false);
}

void kytke_sisainen_haku(TMain_form &main)
{
    // Fills the main window's hooks for the look-up and for the Tools command.
    main.komennot.hae_tietokannasta = [] { WMHaeSisaisesta(); };
    main.ikkunat.taydenna_tietokanta_paremmin = [] { taydenna_tietokanta_paremmin(); };
}
