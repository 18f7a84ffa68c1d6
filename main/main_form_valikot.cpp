// Menus and outside services of the main window: the commands that open the
// lending, tape, label and Internet windows, the help documents and web pages,
// the IMDb menu, and the feedback and collection e-mails.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "platform/interaction.h"
#include "platform/opener.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

namespace {

bool on_verkko_osoite(const QString &osoite)
{
    return osoite.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || osoite.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Hands an address or a file of the program folder to the desktop and shows
// the error when that fails, at once or when the desktop reports it.
bool avaa(const QString &osoite, const QString &virhe)
{
    // The message is captured by value, because the desktop may report a failure after avaa has
    // returned. Wrapping the box in qlt::guarded keeps an exception from leaving the callback.
    const auto ilmoita = [virhe] { qlt::guarded([&virhe] { qlt::errorBox(virhe); }); };
    bool avattu = false;
    if (on_verkko_osoite(osoite)) {
        const QUrl url(osoite, QUrl::TolerantMode);
        avattu = url.isValid() && !url.host().isEmpty() && qlt::opener().open(url, ilmoita);
    } else {
        // A relative name is resolved against the program folder. An empty result, or anything
        // that is not an existing regular file, fails.
        const std::optional<QString> polku = qlt::resolveStoredPath(qlt::programHome(), osoite);
        avattu = !osoite.isEmpty() && polku && QFileInfo(*polku).isFile()
                 && qlt::opener().open(QUrl::fromLocalFile(*polku), ilmoita);
    }
    // A failure found here is shown at once, while later failures come through `ilmoita`. The
    // return value tells the caller whether the address was handed over.
    if (!avattu)
        qlt::errorBox(virhe);
    return avattu;
}

using M = TMain_form;
// Each row gives the QAction's object name, a shortcut in portable text ("" for none), whether the
// item is hidden, and the handler. kytke_valikot connects every row, hidden ones included.
const M::TValikonKohta kValikot[] = {
    {"TallennaListaHtmlTiedostoon", "", false, &M::TallennaListaHtmlTiedostoonClick},
    {"SendToFtp", "Ctrl+Alt+H", false, &M::SendToFtpClick},
    {"Lainaakasetti", "Ctrl+L", false, &M::LainaakasettiClick},
    {"Lainaajaprofiilit", "", false, &M::LainaajaprofiilitClick},
    {"TarkistaLainatut", "", false, &M::TarkistaLainatutClick},
    {"loan_history", "", false, &M::loan_historyClick},
    {"Nauhatilanne", "", false, &M::NauhatilanneClick},
    {"taydenna_tietokanta_paremmin", "", false, &M::taydenna_tietokanta_paremminClick},
    {"menu_update", "", true, &M::menu_updateClick},
    {"Asetukset", "", false, &M::AsetuksetClick},
    {"LahetaSahkopostiaTekijalle", "", false, &M::LahetaSahkopostiaTekijalleClick},
    {"Laheta_tietokanta", "", true, &M::Laheta_tietokantaClick},
    {"MailaaTietokanta", "", false, &M::MailaaTietokantaClick},
    {"siirry_kotisivuille_menu", "", false, &M::siirry_kotisivuille_menuClick},
    {"TTarrat", "", false, &M::TTarratClick},
    {"SearchFromIMDB", "Ctrl+E", false, &M::SearchFromIMDBClick},
    {"nayta_imdbsta", "", false, &M::nayta_imdbstaClick},
    {"edit_imdbnum", "", false, &M::edit_imdbnumClick},
    {"haePuuttuvatKansikuvat", "", false, &M::haePuuttuvatKansikuvatClick},
    {"Hae_Kansi", "", false, &M::Hae_KansiClick},
    {"AsetaHaeKaikille", "", false, &M::AsetaHaeKaikilleClick},
    {"AsetaAlaHae", "", false, &M::AsetaAlaHaeClick},
    {"Lueminut_html", "", true, &M::Lueminut_htmlClick},
    {"historia_html", "", true, &M::historia_htmlClick},
};

const QString kOhjeVirhe = QStringLiteral("Tiedoston käynnistäminen epäonnistui,\r"
                                          "koneessasi ei ole selainta. Asenna selain (esim. Internet Explorer) avataksesi tämän dokumentin.");

// Runs an optional hook only when it is set, so an unset window or service makes the menu item do
// nothing.
void kutsu(const std::function<void()> &f)
{
    if (f)
        f();
}

TKortti *nykyinen()
{
    // Slot 0 of korttilista is never treated as a card: valid indexes run from 1 to count-1, and
    // the loops below also start at 1.
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return nullptr;
    return &korttilista[nykyinen_kortti];
}

} // namespace

std::span<const TMain_form::TValikonKohta> TMain_form::valikot()
{
    return kValikot;
}

void TMain_form::kytke_valikot()
{
    // Every name in the table must match a QAction child of the window.
    for (const TValikonKohta &k : kValikot) {
        QAction *a = findChild<QAction *>(QLatin1String(k.nimi));
        Q_ASSERT(a);
        a->setVisible(!k.piilossa);
        // An empty shortcut string starts with its terminating zero, so the row gets no shortcut.
        if (*k.pikanappain) {
            a->setShortcut(QKeySequence(QLatin1String(k.pikanappain), QKeySequence::PortableText));
            // Shortcuts work while the menus are closed and the item hidden.
            addAction(a);
        }
        const auto f = k.kasittelija;
        kytke_komento(a, [this, f] { (this->*f)(); });
    }
    // Both menus refresh their items just before they open, and an exception there is reported
    // instead of escaping the signal.
    connect(Toiminnot, &QMenu::aboutToShow, this, [this] { qlt::guarded([this] { ToiminnotClick(); }); });
    connect(Imdb_menu, &QMenu::aboutToShow, this, [this] { qlt::guarded([this] { Imdb_menuClick(); }); });
}

// True when `keys` matches a shortcut of one of the window's actions other than those returned by
// pikanappain(i).
bool TMain_form::valikon_pikanappain(const QKeySequence &keys) const
{
    if (keys.isEmpty())
        return false;
    QList<const QAction *> kentat;
    // Collects pikanappain(0), pikanappain(1) and so on until the first null.
    for (int i = 0; const QAction *p = pikanappain(i); ++i)
        kentat << p;
    for (const QAction *a : actions())
        if (!kentat.contains(a) && a->shortcut() == keys)
            return true;
    return false;
}

// ---------------------------------------------------------------- windows of the menus

void TMain_form::TallennaListaHtmlTiedostoonClick()
{
    kutsu(ikkunat.tallenna_html_lista_form);
}

void TMain_form::SendToFtpClick()
{
    if (ikkunat.upload_movielist_form)
        ikkunat.upload_movielist_form(asetukset_form().templates());
}

void TMain_form::LainaakasettiClick()
{
    // The background is dimmed before the window opens, and the guard makes palauta_tausta run
    // even when the window throws.
    himmenna_tausta(40);
    dosavefields();
    if (koukut.lista_sulje && komennot.lista_nakyvissa && komennot.lista_nakyvissa())
        koukut.lista_sulje();
    qlt::guarded([this] { kutsu(ikkunat.lainaa_form); });
    palauta_tausta();
}

void TMain_form::LainaajaprofiilitClick()
{
    kutsu(ikkunat.lainaajaprofiilit_form);
}

void TMain_form::TarkistaLainatutClick()
{
    kutsu(tiedostohookit().tarkista_myohastymiset);
}

void TMain_form::loan_historyClick()
{
    if (!ikkunat.loan_history_form)
        return;
    // A false result from the window means there was no history to show.
    if (!ikkunat.loan_history_form())
        qlt::informationBox(kieli.hae(QStringLiteral("LoanHistory.NoHistory")));
}

void TMain_form::NauhatilanneClick()
{
    dosavefields();
    kutsu(ikkunat.tyhjaa_nauhaa_form);
}

void TMain_form::menu_updateClick()
{
    kutsu(ikkunat.update_form);
}

void TMain_form::AsetuksetClick()
{
    // -1: the page shown last.
    asetukset_form().vaikutukset().nayta_asetukset(-1);
}

void TMain_form::siirry_kotisivuille_menuClick()
{
    avaa_url(asetukset_form().asetukset.kotisivun_osoite);
}

void TMain_form::taydenna_tietokanta_paremminClick()
{
    kutsu(ikkunat.taydenna_tietokanta_paremmin);
}

void TMain_form::TTarratClick()
{
    dosavefields();
    himmenna_tausta(40);
    // The fields are saved before dimming, and the guard again lets the background be restored
    // afterwards.
    qlt::guarded([this] { kutsu(ikkunat.tarrat_form); });
    palauta_tausta();
}

void TMain_form::ToiminnotClick()
{
    const bool nakyy = asetukset_form().enable_internal_db();
    // Both items follow the internal database setting, and a name with no matching action is
    // skipped.
    for (const char *nimi : {"N9", "taydenna_tietokanta_paremmin"})
        if (QAction *a = findChild<QAction *>(QLatin1String(nimi)))
            a->setVisible(nakyy);
}

// ---------------------------------------------------------------- IMDb menu

void TMain_form::Imdb_menuClick()
{
    TKortti *k = nykyinen();
    const bool koodi = k && !k->imdb_koodi.isEmpty();
    findChild<QAction *>(QStringLiteral("edit_imdbnum"))
        ->setText(kieli.hae(koodi ? QStringLiteral("Menu.IMDB.EditImdbID") : QStringLiteral("Menu.IMDB.GiveImdbID")));
    findChild<QAction *>(QStringLiteral("nayta_imdbsta"))->setEnabled(koodi);
    // Cover fetching can be chosen only for a card that has an IMDb code but no cover picture.
    if (koodi && k->kansikuva.isEmpty()) {
        Hae_Kansi->setEnabled(true);
        Hae_Kansi->setChecked(k->hae_kansi);
    } else {
        // Not a change the user made: the collection stays unmodified.
        if (k)
            k->hae_kansi = false;
        Hae_Kansi->setEnabled(false);
        Hae_Kansi->setChecked(false);
    }
}

void TMain_form::SearchFromIMDBClick()
{
    // Ctrl was held for the shortcut.
    nayta_kenttien_nimet();
    if (!ikkunat.imdb_form)
        return;
    TKortti *k = nykyinen();
    QString hakusana;
    // For a card that already has a code, the search word is asked for and the import goes into a
    // new card. Cancelling the box stops before any card is added.
    if (k && !k->imdb_koodi.isEmpty()) {
        const std::optional<QString> sana = qlt::ui().inputBox(kieli.hae(QStringLiteral("Imdb.ImportToNewCard")),
                                                               kieli.hae(QStringLiteral("Imdb.Searchword")), QString());
        if (!sana)
            return;
        lisaa_kortti();
        hakusana = *sana;
    } else {
        // Otherwise the original name is searched, or the name when the original name is empty.
        hakusana = AlkupNimi_kentta->text().isEmpty() ? nimi_kentta->text() : AlkupNimi_kentta->text();
    }
    ikkunat.imdb_form(hakusana);
}

void TMain_form::nayta_imdbstaClick()
{
    const TKortti *k = nykyinen();
    if (!k)
        return;
    avaa_url(QStringLiteral("http://") + asetukset_form().asetukset.imdb_us_palvelin + QStringLiteral("/Title?")
             + QString::fromLatin1(QUrl::toPercentEncoding(k->imdb_koodi)));
}

void TMain_form::edit_imdbnumClick()
{
    TKortti *k = nykyinen();
    if (!k)
        return;
    const QString kehote = k->imdb_koodi.isEmpty()
        ? kieli.hae(QStringLiteral("EditImdbID.Tip"))
        : kieli.hae(QStringLiteral("EditImdbID.OldID")) + u' ' + k->imdb_koodi;
    const std::optional<QString> koodi = qlt::ui().inputBox(kieli.hae(QStringLiteral("EditImdbID.EnterImdbID")), kehote, QString());
    // Cancelling, or entering nothing, keeps the old code.
    if (!koodi || koodi->isEmpty())
        return;
    k->imdb_koodi = *koodi;
    korttilista.muutettu = true;
}

void TMain_form::haePuuttuvatKansikuvatClick()
{
    if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("Main.GetMissingCoversInfoBox")), qlt::MsgType::Information,
                             qlt::Buttons::YesNoKeep)
        != qlt::mrYes)
        return;
    if (ikkunat.imdb_form)
        ikkunat.imdb_form(QStringLiteral("## HAE KANSIKUVAT"));
}

void TMain_form::Hae_KansiClick()
{
    // The item toggled its own check before this runs.
    TKortti *k = nykyinen();
    if (!k)
        return;
    // The collection is marked changed only when the flag really changes.
    if (k->hae_kansi != Hae_Kansi->isChecked())
        korttilista.muutettu = true;
    k->hae_kansi = Hae_Kansi->isChecked();
}

void TMain_form::AsetaHaeKaikilleClick()
{
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        TKortti &k = korttilista[i];
        // Only cards with no cover that are not already marked are changed, so a repeated click
        // leaves muutettu alone.
        if (k.kansikuva.isEmpty() && !k.hae_kansi) {
            k.hae_kansi = true;
            korttilista.muutettu = true;
        }
    }
}

void TMain_form::AsetaAlaHaeClick()
{
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        TKortti &k = korttilista[i];
        if (k.hae_kansi) {
            k.hae_kansi = false;
            korttilista.muutettu = true;
        }
    }
}

// ---------------------------------------------------------------- help documents

void TMain_form::Lueminut_htmlClick()
{
    // Resolved against the program folder by avaa.
    avaa(QStringLiteral("lueminut.html"), kOhjeVirhe);
}

void TMain_form::historia_htmlClick()
{
    avaa(QStringLiteral("historia.html"), kOhjeVirhe);
}

bool avaa_url(const QString &osoite)
{
    // Web addresses go to the desktop, other names to files of the program folder. Either failure
    // shows the message looked up in kieli.
    return avaa(osoite, kieli.hae(QStringLiteral("Error.HTMLStartFailed")));
}
