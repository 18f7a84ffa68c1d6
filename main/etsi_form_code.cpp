/*
 * Card search. The typed words are split with commaTextSplit, empty entries are removed, and the
 * words are upper-cased. A card matches when every word occurs in at least one checked field.
 * aloita_haku either collects every match into the list window or steps to the first match after a
 * start card; etsi_seuraava later continues from the current card with the stored words. Both
 * paths skip index 0 of korttilista. The field check boxes are list rows in hakukenttien_tekstit
 * order, rebuilt with all rows checked each time the language texts load.
 */
#include "main/etsi_form_code.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "main/VelaButton.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "platform/ansi_case.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/enter_button.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

Tetsi_form *etsi_form = nullptr;

namespace {

// The text upper-cased by the ANSI rule contains the upper-cased word. The
// buffer is reused so that a search over many cards allocates nothing.
bool sisaltaa_yla(const QString &teksti, const QString &ylasana)
{
    // A text shorter than the word cannot contain it, so it is rejected before any copying.
    if (teksti.size() < ylasana.size())
        return false;
    // The buffer only grows and keeps its largest size; only its first n characters are compared.
    thread_local QString puskuri;
    const qsizetype n = teksti.size();
    if (puskuri.size() < n)
        puskuri.resize(n);
    QChar *kohde = puskuri.data();
    const QChar *lahde = teksti.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = lahde[i].unicode();
        // ASCII letters are upper-cased directly, so "abc" becomes "ABC"; every other character
        // goes through ansiUpper.
        if (u < 0x80)
            kohde[i] = QChar(char16_t(u >= u'a' && u <= u'z' ? u - 0x20 : u));
        else
            kohde[i] = qlt::ansiUpper(lahde[i]);
    }
    // The word must already be upper-cased by the same rule, as ylasanat and kortti_tasmaa do.
    return QStringView(kohde, n).contains(ylasana);
}

// Restores the window's caption and input at the end of a list search, also
// when an error interrupts it.
struct THakuKaynnissa {
    Tetsi_form *ikkuna;
    explicit THakuKaynnissa(Tetsi_form *w)
        : ikkuna(w)
    {
        // Disabling the window blocks a second search or any edits while the loop runs; the
        // destructor restores both the state and the title.
        ikkuna->setEnabled(false);
        ikkuna->setWindowTitle(kieli.hae(QStringLiteral("Search.SearchingCaption")));
    }
    ~THakuKaynnissa()
    {
        ikkuna->setEnabled(true);
        ikkuna->setWindowTitle(kieli.hae(QStringLiteral("Search.Caption")));
    }
};

} // namespace

const std::array<const char *, kHakukenttia> &hakukenttien_tekstit()
{
    // Entry i captions field i of the kentta table in kortti_sisaltaa and row i of the field list,
    // so these three orders must agree.
    static const std::array<const char *, kHakukenttia> tekstit = {
        kieliavain("Main.MovieName"), kieliavain("Main.Cast"),       kieliavain("Main.Genre"),
        kieliavain("Main.Format"),    kieliavain("Main.Region"),     kieliavain("Main.DVDType"),
        kieliavain("Main.Runtime"),   kieliavain("Main.Audiotrack"), kieliavain("Main.IDNumber"),
        kieliavain("Main.Position"),  kieliavain("Main.Colors"),     kieliavain("Main.Country"),
        kieliavain("Main.Year"),      kieliavain("Main.Director"),   kieliavain("Main.Script"),
        kieliavain("Main.Plot"),
    };
    return tekstit;
}

QStringList hakusanat_tekstista(const QString &teksti)
{
    QStringList sanat = qlt::commaTextSplit(teksti);
    // Text made only of separators gives an empty list, which aloita_haku rejects.
    sanat.removeAll(QString());
    return sanat;
}

bool kortti_sisaltaa(const QString &ylasana, const TKortti &k, const std::array<bool, kHakukenttia> &kentat)
{
    // An empty word would be found in every text, so it is treated as matching nothing.
    if (ylasana.isEmpty())
        return false;
    const QString *kentta[kHakukenttia] = {&k.nimi,       &k.paanayttelijat, &k.luokitus,     &k.formaatti,
                                           &k.region,     &k.dvd_tyyppi,     &k.kesto,        &k.aani,
                                           &k.kasetilla,  &k.sijainti,       &k.varit,        &k.maa,
                                           &k.vuosi,      &k.ohjaaja,        &k.lisatieto[0], &k.juoni};
    for (int i = 0; i < kHakukenttia; ++i) {
        if (!kentat[size_t(i)])
            continue;
        if (sisaltaa_yla(*kentta[i], ylasana))
            return true;
        // The name field also searches alkup_nimi, and only when the name field is checked.
        if (i == 0 && sisaltaa_yla(k.alkup_nimi, ylasana))
            return true;
    }
    return false;
}

bool kortti_tasmaa_kaikkiin(const QStringList &ylasanat, const TKortti &k, const std::array<bool, kHakukenttia> &kentat)
{
    // No words means no match, rather than every card matching vacuously.
    if (ylasanat.isEmpty())
        return false;
    for (const QString &sana : ylasanat)
        if (!kortti_sisaltaa(sana, k, kentat))
            return false;
    return true;
}

Tetsi_form::Tetsi_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("etsi_form"));
    setFixedSize(kLeveys, kKorkeus);
    // paintEvent fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont lihava = font();
    lihava.setBold(true);

    auto otsikko = [this, &lihava](QLabel *&l, const char *nimi, QRect paikka, bool lihavoitu) {
        l = new QLabel(this);
        l->setObjectName(QLatin1String(nimi));
        l->setGeometry(paikka);
        l->setWordWrap(true);
        if (lihavoitu)
            l->setFont(lihava);
    };
    otsikko(searchword_panel, "searchword_panel", {8, 8, 404, 20}, true);
    otsikko(instructions_label, "instructions_label", {8, 28, 404, 32}, false);
    hakusanat_edit = new QLineEdit(this);
    hakusanat_edit->setObjectName(QStringLiteral("hakusanat_edit"));
    hakusanat_edit->setGeometry(8, 62, 404, 22);
    // The filter catches Enter in the edit and starts the search.
    hakusanat_edit->installEventFilter(this);

    otsikko(fields_panel, "fields_panel", {8, 92, 210, 20}, true);
    etsi_kentista = new QListWidget(this);
    etsi_kentista->setObjectName(QStringLiteral("etsi_kentista"));
    etsi_kentista->setGeometry(8, 114, 210, 268);
    etsi_kentista->setFrameShape(QFrame::Box);

    listaan_chbox = new QCheckBox(this);
    listaan_chbox->setObjectName(QStringLiteral("listaan_chbox"));
    listaan_chbox->setGeometry(226, 114, 186, 20);
    // Set before the toggled connection exists, so listaan_chboxClick does not run; the hidden
    // note and the visible progress bar and mini-list box already match list mode.
    listaan_chbox->setChecked(true);
    minilistaan = new QCheckBox(this);
    minilistaan->setObjectName(QStringLiteral("minilistaan"));
    minilistaan->setGeometry(226, 136, 186, 20);
    select_kaikki = new QPushButton(this);
    select_kaikki->setObjectName(QStringLiteral("select_kaikki"));
    select_kaikki->setGeometry(226, 164, 90, 24);
    select_none = new QPushButton(this);
    select_none->setObjectName(QStringLiteral("select_none"));
    select_none->setGeometry(322, 164, 90, 24);
    for (QPushButton *b : {select_kaikki, select_none})
        qlt::clickOnEnterWhenFocused(b);
    // The note takes the progress bar's place, which it hides, and the room
    // down to the buttons: its bold lines wrap to five in either language.
    otsikko(huomaa_label, "huomaa_label", {226, 196, 186, 108}, true);
    huomaa_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    huomaa_label->hide();
    etsi_progress = new QProgressBar(this);
    etsi_progress->setObjectName(QStringLiteral("etsi_progress"));
    etsi_progress->setGeometry(226, 262, 186, 14);
    etsi_progress->setTextVisible(false);
    etsi_progress->setValue(0);

    etsi_button = new TVelaButton(this);
    etsi_button->setObjectName(QStringLiteral("etsi_button"));
    etsi_button->SetBounds(331, 310, 81, 33);
    peruuta_button = new TVelaButton(this);
    peruuta_button->setObjectName(QStringLiteral("peruuta_button"));
    peruuta_button->SetBounds(331, 349, 81, 33);
    for (TVelaButton *b : {etsi_button, peruuta_button})
        b->setHilightOnMouseOver(true);

    connect(etsi_button, &TVelaButton::clicked, this, [this] { qlt::guarded([this] { etsi_buttonClick(); }); });
    connect(peruuta_button, &TVelaButton::clicked, this, [this] { qlt::guarded([this] { VelaButton2Click(); }); });
    connect(select_kaikki, &QPushButton::clicked, this, [this] { qlt::guarded([this] { select_kaikkiClick(); }); });
    connect(select_none, &QPushButton::clicked, this, [this] { qlt::guarded([this] { select_noneClick(); }); });
    connect(listaan_chbox, &QCheckBox::toggled, this, [this] { qlt::guarded([this] { listaan_chboxClick(); }); });

    // Registers the text reload for this window; the destructor removes the registration.
    kieli.rekisteroi_ikkuna(Tlang::Etsi, [this] { lataa_kielitiedot(); });
}

Tetsi_form::~Tetsi_form()
{
    kieli.poista_ikkuna(Tlang::Etsi);
    if (etsi_form == this)
        etsi_form = nullptr;
}

void Tetsi_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("Search.Caption")));
    listaan_chbox->setText(kieli.hae(QStringLiteral("Search.CheckBox.ToList")));
    minilistaan->setText(kieli.hae(QStringLiteral("Search.CheckBox.ToMiniList")));
    select_kaikki->setText(kieli.hae(QStringLiteral("Search.Buttons.All")));
    select_none->setText(kieli.hae(QStringLiteral("Search.Buttons.None")));
    huomaa_label->setText(kieli.hae(QStringLiteral("Search.Note")).replace(u'\r', u'\n'));
    instructions_label->setText(kieli.hae(QStringLiteral("Search.Instructions")).replace(u'\r', u'\n'));
    fields_panel->setText(kieli.hae(QStringLiteral("Search.Panel.Fields")));
    searchword_panel->setText(kieli.hae(QStringLiteral("Search.Panel.Searchword")));
    // The field list is rebuilt from scratch, so earlier field choices are lost and
    // select_kaikkiClick checks every field again.
    etsi_kentista->clear();
    for (const char *avain : hakukenttien_tekstit())
        lisaa_hakukentta(kieli.hae(QLatin1String(avain)).replace(u'\r', u' '));
    select_kaikkiClick();
}

void Tetsi_form::lisaa_hakukentta(const QString &otsikko)
{
    // Colons are stripped from the captions, so "Cast:" becomes "Cast".
    auto *item = new QListWidgetItem(QString(otsikko).remove(u':'), etsi_kentista);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
}

std::array<bool, kHakukenttia> Tetsi_form::valitut_kentat() const
{
    std::array<bool, kHakukenttia> v{};
    // Limited by both counts; fields without a list row stay unchecked.
    for (int i = 0; i < kHakukenttia && i < etsi_kentista->count(); ++i)
        v[size_t(i)] = etsi_kentista->item(i)->checkState() == Qt::Checked;
    return v;
}

bool Tetsi_form::kortti_tasmaa(const QString &sana, const TKortti &kortti) const
{
    return kortti_sisaltaa(qlt::ansiUpperCase(sana), kortti, valitut_kentat());
}

QStringList Tetsi_form::ylasanat() const
{
    QStringList out;
    for (const QString &s : hakusanat)
        out << qlt::ansiUpperCase(s);
    return out;
}

void Tetsi_form::aloita_haku()
{
    // The words are stored in hakusanat so that a later etsi_seuraava searches for the same words.
    hakusanat = hakusanat_tekstista(hakusanat_edit->text());
    if (hakusanat.isEmpty()) {
        qlt::warningBox(kieli.hae(QStringLiteral("Search.Errors.GiveSearchWords")));
        if (isVisible())
            hakusanat_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (listaan_chbox->isChecked())
        etsi_ja_tulos_listaan();
    else
        etsi_seuraava_alkaen(0, true);
}

void Tetsi_form::etsi_ja_tulos_listaan()
{
    // The card index is restored when nothing is found.
    const int muistettu = nykyinen_kortti;
    THakuKaynnissa kaynnissa(this);
    const qsizetype n = korttilista.count();
    // The loop runs i from 1 to n-1, so 101 cards give a maximum of 100; the max with 1 keeps the
    // maximum positive for one card or none.
    etsi_progress->setMaximum(int(std::max<qsizetype>(1, n - 1)));
    const QStringList sanat = ylasanat();
    const auto kentat = valitut_kentat();
    const QString lent = kieli.hae(QStringLiteral("List.Lent"));
    std::vector<TListaRivi> rivit;
    for (qsizetype i = 1; i < n; ++i) {
        etsi_progress->setValue(int(i));
        const TKortti &k = korttilista.at(i);
        if (!kortti_tasmaa_kaikkiin(sanat, k, kentat))
            continue;
        rivit.push_back(listan_rivi(k, lent));
        debuggaa(QStringLiteral("lisätään löytyi listaan: ") + rivit.back().solut[2]);
    }
    const qsizetype loytyi = qsizetype(rivit.size());
    debuggaa(QStringLiteral("etsi_ja_tulos_listaan: var founded=") + QString::number(loytyi));
    etsi_progress->setValue(0);
    // Results are shown only when there are some and the list window exists.
    if (loytyi > 0 && Lista_Form) {
        if (minilistaan->isChecked())
            Lista_Form->minilista();
        else
            Lista_Form->iso_lista();
        Lista_Form->aseta_hakutulokset(std::move(rivit));
        Lista_Form->show();
        tulokset_listassa = true;
        Lista_Form->ListaGrid->setFocus(Qt::OtherFocusReason);
        // The search dialog closes once the list window has the results and focus.
        accept();
        return;
    }
    qlt::warningBox(kieli.hae(QStringLiteral("Search.NotFound")));
    nykyinen_kortti = muistettu;
    if (Lista_Form)
        Lista_Form->tee_lista();
}

void Tetsi_form::etsi_seuraava()
{
    etsi_seuraava_alkaen(nykyinen_kortti, false);
}

void Tetsi_form::etsi_seuraava_alkaen(int alku, bool ikkunasta)
{
    const QStringList sanat = ylasanat();
    const auto kentat = valitut_kentat();
    bool loytyi = false;
    int i = alku;
    // i is raised before each test, so a start of alku checks alku+1 to count-1; with 10 cards and
    // alku 3, cards 4 to 9 are checked, and a start of 0 begins at card 1.
    while (i < korttilista.count() - 1 && !loytyi) {
        ++i;
        if (kortti_tasmaa_kaikkiin(sanat, korttilista.at(i), kentat)) {
            loytyi = true;
            nykyinen_kortti = i;
            updatefields();
            if (isVisible())
                accept();
        }
    }
    // A search from the window that finds nothing shows card 1, never the dummy.
    if (!loytyi && ikkunasta && korttilista.count() > 1)
        nykyinen_kortti = 1;
    // The fields are refreshed in every case, including after the fallback to card 1.
    updatefields();
    if (!loytyi)
        qlt::ui().showMessage(kieli.hae(QStringLiteral("Search.NotFound")));
}

void Tetsi_form::etsi_buttonClick()
{
    aloita_haku();
}

void Tetsi_form::select_kaikkiClick()
{
    for (int i = 0; i < etsi_kentista->count(); ++i)
        etsi_kentista->item(i)->setCheckState(Qt::Checked);
}

void Tetsi_form::select_noneClick()
{
    for (int i = 0; i < etsi_kentista->count(); ++i)
        etsi_kentista->item(i)->setCheckState(Qt::Unchecked);
}

void Tetsi_form::listaan_chboxClick()
{
    const bool listaan = listaan_chbox->isChecked();
    // List mode shows the mini-list choice and the progress bar; step mode shows the note in their
    // place.
    minilistaan->setVisible(listaan);
    etsi_progress->setVisible(listaan);
    huomaa_label->setVisible(!listaan);
    hakusanat_edit->setFocus(Qt::OtherFocusReason);
}

void Tetsi_form::VelaButton2Click()
{
    reject();
}

void Tetsi_form::aseta_napit(const QString &etsi_kuva, const QString &peruuta_kuva, int hilight, bool fade)
{
    etsi_button->LoadFromFile(etsi_kuva);
    peruuta_button->LoadFromFile(peruuta_kuva);
    for (TVelaButton *b : {etsi_button, peruuta_button}) {
        b->setHilightAmount(hilight);
        b->setUseFading(fade);
    }
}

// Only the normal colour is used; the second colour is ignored.
void Tetsi_form::aseta_tekstivarit(const QColor &normaali, const QColor &)
{
    for (QWidget *w : std::initializer_list<QWidget *>{searchword_panel, fields_panel, instructions_label, huomaa_label,
                                                       listaan_chbox, minilistaan}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, normaali);
        w->setPalette(p);
    }
}

void Tetsi_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tulokset_listassa = false;
    // The window is centred on its screen at every show.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    hakusanat_edit->setFocus(Qt::OtherFocusReason);
}

void Tetsi_form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // The background image is drawn over the window colour when one is set.
    if (!taustakuva_muut.isNull())
        p.drawImage(0, 0, taustakuva_muut);
}

bool Tetsi_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hakusanat_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed here so the dialog's own Enter handling does not also act.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            qlt::guarded([this] { aloita_haku(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
