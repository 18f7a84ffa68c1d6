// File menu: open, oldest-format open, new, merge, quick open, save and save
// under a name; the removal of nameless cards before a write; the file-type
// registration of the developer menu.
#include "main/main_form_code.h"

#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/kokoelma_komennot.h"
#include "main/palvelut.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace {

// Filter shown in every file dialog of this file, limiting the list to .qlt collections.
const QString kSuodatin = QStringLiteral("Quillotheque (*.qlt)");

// Every file dialog here starts from this request, so all of them open in the program's home
// folder, list .qlt files and give typed names the qlt suffix.
qlt::FileDialogRequest tiedostopyynto()
{
    qlt::FileDialogRequest r;
    r.filter = kSuodatin;
    r.directory = qlt::programHome();
    r.defaultSuffix = QStringLiteral("qlt");
    return r;
}

// Lets pending repaints, such as the dimmed background, go through before a modal dialog opens,
// while clicks and keys wait in the queue.
void kasittele_viestit()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A nameless card that holds something the user typed; the fields that new
// cards get from the settings do not count.
bool kirjoitettu_sisaltoa(const TKortti &k)
{
    // nimi is left out because callers only ask about cards that have no name. These are the
    // fields a user fills by hand.
    for (const QString *s : {&k.alkup_nimi, &k.luokitus, &k.paanayttelijat, &k.ohjaaja, &k.juoni, &k.kommentit,
                             &k.sijainti, &k.lainassa, &k.kesto, &k.vuosi, &k.extra_info})
        if (!s->isEmpty())
            return true;
    // Every extra field counts too, so one filled custom value makes the card count as typed.
    for (const QString &s : k.lisatieto)
        if (!s.isEmpty())
            return true;
    return false;
}

} // namespace

void TMain_form::kytke_tiedosto()
{
    // Finds the action by object name, or makes one in Developer_menu when the window has none. A
    // shortcut also puts the action on the window itself, so the key works while the menu is
    // closed.
    auto kytke = [this](const char *nimi, auto f, const QKeySequence &keys = {}) {
        QAction *a = findChild<QAction *>(QLatin1String(nimi));
        if (!a) {
            a = new QAction(QLatin1String(nimi), this);
            a->setObjectName(QLatin1String(nimi));
            Developer_menu->addAction(a);
        }
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            addAction(a);
        }
        // The action that kytke_komento returns is used at 410 to rename the old-format item.
        return kytke_komento(a, [this, f] { (this->*f)(); });
    };
    kytke("Avaa_Menu", &TMain_form::Avaa_MenuClick);
    kytke("Uusi_Menu", &TMain_form::Uusi_MenuClick);
    kytke("MergeDatabase", &TMain_form::MergeDatabaseClick);
    kytke("Tallenna_Menu", &TMain_form::Tallenna_MenuClick);
    kytke("SaveWithOptions", &TMain_form::SaveWithOptionsClick);
    QAction *vanha = kytke("avaa_wanhatietokanta", &TMain_form::avaa_wanhatietokantaClick,
                           QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    vanha->setText(QStringLiteral("Avaa versio 0.1...1.14 tietokanta"));
    QAction *rekisteroi = new QAction(QStringLiteral("Register filetype"), this);
    rekisteroi->setObjectName(QStringLiteral("DevelRegisterFiletype"));
    Developer_menu->addAction(rekisteroi);
    kytke_komento(rekisteroi, [] { rekisteroi_tiedostotyyppi(); });
    QAction *poista = new QAction(QStringLiteral("Deregister"), this);
    poista->setObjectName(QStringLiteral("Deregister1"));
    Developer_menu->addAction(poista);
    kytke_komento(poista, [] { poista_tiedostotyyppi(); });

    // Quick-open slots Tiedosto1 to Tiedosto10 each send their own number. tayta_pika_avaa fills
    // them with file paths.
    for (int i = 1; i <= 10; ++i) {
        QAction *a = findChild<QAction *>(QStringLiteral("Tiedosto%1").arg(i));
        kytke_komento(a, [this, i] { TiedostoClick(i); });
    }
    // Quick-open entries are rebuilt each time the File menu opens, so they follow the current
    // contents of the home folder.
    connect(Menu_tiedosto, &QMenu::aboutToShow, this, [this] { qlt::guarded([this] { tayta_pika_avaa(); }); });

    // File > New asks again, in a loop, when the name is taken.
    koukut.Uusi_MenuClick = [this] {
        // While Uusi_MenuClick is running, a call only sets the flag that makes its loop ask for a
        // name again. Otherwise the command is queued, so it runs after the current event returns.
        if (m_uusi_kaynnissa)
            m_uusi_uudestaan = true;
        else
            QMetaObject::invokeMethod(this, [this] { qlt::guarded([this] { Uusi_MenuClick(); }); }, Qt::QueuedConnection);
    };
    // Lets the file-handling code drop nameless cards through this form's routine.
    tiedostohookit().poista_nimettomat = [] { poista_nimettomat(); };
}

void TMain_form::palaa_kotikansioon()
{
    const QString koti = qlt::programHome();
    // Dialogs may leave another folder current, and relative paths in the program depend on the
    // home folder.
    if (koti.isEmpty() || QDir::currentPath() == QDir(koti).absolutePath())
        return;
    // The program keeps running: ending here would lose unsaved edits.
    if (!QDir::setCurrent(koti))
        debuggaa_aina(QStringLiteral("Ohjelma ei päässyt hakemistoonsa: ") + koti);
}

void TMain_form::Avaa_MenuClick()
{
    // Dims the background, then lets the dimming paint before the dialog blocks.
    himmenna_tausta(40);
    kasittele_viestit();
    avaa_valittu([](const QString &nimi) {
        if (palvelut().lue_tiedosto)
            palvelut().lue_tiedosto(nimi);
    }, true);
}

void TMain_form::avaa_wanhatietokantaClick()
{
    qlt::warningBox(QStringLiteral("Mikäli yrität avata uudemman version tietokantaa ohjelma saattaa kaatua!\n"
                                   "Tämä toiminto on tarkoitettu ainoastaan ohjelman versioilla 0.1 -> 1.14 tallennettujen avaamiseen!"));
    himmenna_tausta(40);
    // Reads with the old-format reader, and the dialog does not invite new names, unlike
    // Avaa_MenuClick.
    avaa_valittu([](const QString &nimi) { lue_tietueet(nimi); }, false);
}

void TMain_form::avaa_valittu(const std::function<void(const QString &)> &lue, bool uusi_sallittu)
{
    // What was typed into the shown card survives a cancelled dialog and the
    // redisplay at the end.
    dosavefields();
    qlt::FileDialogRequest pyynto = tiedostopyynto();
    // A name that does not exist brings the question whether to make it.
    pyynto.newNameAllowed = uusi_sallittu;
    // An empty optional or an empty name means the dialog was cancelled, and the code skips
    // straight to the redisplay at the end.
    const auto nimi = qlt::ui().openFileName(pyynto);
    palaa_kotikansioon();
    if (nimi && !nimi->isEmpty()) {
        // An open list view is closed before another collection replaces the cards.
        if (koukut.lista_sulje && komennot.lista_nakyvissa && komennot.lista_nakyvissa())
            koukut.lista_sulje();
        // Refusing the save question keeps the current collection and skips the redisplay.
        if (!ask4save()) {
            palauta_tausta();
            return;
        }
        if (QFileInfo::exists(*nimi)) {
            lue(*nimi);
        } else if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("Question.FileNotFoundCreateNew")),
                                        qlt::MsgType::Information, qlt::Buttons::YesNoKeep)
                   == qlt::mrYes) {
            uusi_tietokanta(*nimi);
        }
    }
    // Index 0 is not a shown card, so a count under 2 means no cards. An empty card is added and
    // remembered as the newest, so clamping has a valid range. Example: card 7 was shown and the
    // new file has 3 cards (count 4), so card 3 is shown.
    if (korttilista.count() < 2)
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
    nykyinen_kortti = std::clamp(nykyinen_kortti, 1, int(korttilista.count() - 1));
    updatefields();
    palauta_tausta();
}

void TMain_form::Uusi_MenuClick()
{
    // Blocks reentry while the dialog loop below is open. The koukut hook checks the same flag.
    if (m_uusi_kaynnissa)
        return;
    m_uusi_kaynnissa = true;
    bool tehty = false;
    qlt::guarded([&] {
        for (;;) {
            kasittele_viestit();
            // The new collection's name: existing names are refused below.
            qlt::FileDialogRequest pyynto = tiedostopyynto();
            // No overwrite question is asked. A taken name is handled by uusi_tietokanta, and if
            // the koukut.Uusi_MenuClick hook runs during it, the hook sets m_uusi_uudestaan and
            // the dialog opens again.
            pyynto.confirmOverwrite = false;
            const auto nimi = qlt::ui().saveFileName(pyynto);
            palaa_kotikansioon();
            if (!nimi || nimi->isEmpty())
                return;
            m_uusi_uudestaan = false;
            uusi_tietokanta(*nimi);
            if (!m_uusi_uudestaan) {
                tehty = true;
                return;
            }
        }
    });
    // Both flags are cleared once qlt::guarded returns, so a later File > New starts fresh.
    m_uusi_kaynnissa = false;
    m_uusi_uudestaan = false;
    if (!tehty)
        return;
    // A created collection opens on its first card, with the name field selected for typing.
    nykyinen_kortti = 1;
    updatefields();
    nimi_kentta->selectAll();
    nimi_kentta->setFocus(Qt::OtherFocusReason);
}

void TMain_form::MergeDatabaseClick()
{
    // Unlike the open paths, no ask4save is made: the chosen file is read into the open list
    // korttilista.
    const auto nimi = qlt::ui().openFileName(tiedostopyynto());
    palaa_kotikansioon();
    if (!nimi || nimi->isEmpty())
        return;
    dosavefields();
    lue_tiedosto(*nimi, true, false, korttilista);
    updatefields();
}

void TMain_form::tayta_pika_avaa()
{
    const QString koti = qlt::programHome();
    debuggaa_aina(koti + QStringLiteral("/*.qlt"));
    QDir kansio(koti);
    kansio.setNameFilters({QStringLiteral("*.qlt")});
    // Hidden and system files are listed too, and names are sorted without regard to case.
    kansio.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    kansio.setSorting(QDir::Name | QDir::IgnoreCase);
    const QFileInfoList tiedostot = kansio.entryInfoList();
    for (int i = 0; i < tiedostot.size(); ++i)
        if (i > 0)
            debuggaa_aina(tiedostot[i].fileName());
    for (int i = 1; i <= 10; ++i) {
        QAction *a = findChild<QAction *>(QStringLiteral("Tiedosto%1").arg(i));
        // The first ten files fill slots in order. With 3 files, slots 1 to 3 show and 4 to 10 are
        // hidden.
        if (i <= tiedostot.size()) {
            const QFileInfo &fi = tiedostot[i - 1];
            // Doubling '&' shows it literally instead of making it a menu mnemonic.
            a->setText(QString(fi.fileName()).replace(u'&', QStringLiteral("&&")));
            // The full path goes into the action's data, which TiedostoClick reads.
            a->setData(fi.absoluteFilePath());
            a->setVisible(true);
        } else {
            a->setData(QVariant());
            a->setVisible(false);
        }
    }
}

void TMain_form::TiedostoClick(int item)
{
    QAction *a = findChild<QAction *>(QStringLiteral("Tiedosto%1").arg(item));
    if (!a)
        return;
    const QString polku = a->data().toString();
    // A hidden slot holds no path, so a click on it does nothing.
    if (polku.isEmpty())
        return;
    if (!ask4save())
        return;
    if (palvelut().lue_tiedosto)
        palvelut().lue_tiedosto(polku);
    // Ensures at least one card and a valid current card, the same way avaa_valittu does.
    if (korttilista.count() < 2)
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
    nykyinen_kortti = std::clamp(nykyinen_kortti, 1, int(korttilista.count() - 1));
    updatefields();
}

void TMain_form::Tallenna_MenuClick()
{
    // The shown card's name is checked first, then dosavefields stores what was typed, then every
    // card is checked.
    if (nimi_puuttuu())
        return;
    dosavefields();
    if (nimeton_kortti_estaa())
        return;
    // A collection whose file could not be read has no file to save to.
    if (tietokanta_tiedosto.isEmpty()) {
        Tallenna_nimellaClick();
        return;
    }
    // Saved under the current file name. The second argument is true here and false in
    // Tallenna_nimellaClick.
    if (palvelut().tallenna_tiedosto)
        palvelut().tallenna_tiedosto(tietokanta_tiedosto, true);
    if (korttilista.count() < 2)
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
    nykyinen_kortti = std::clamp(nykyinen_kortti, 1, int(korttilista.count() - 1));
}

void TMain_form::Tallenna_nimellaClick()
{
    if (nimi_puuttuu())
        return;
    dosavefields();
    if (nimeton_kortti_estaa())
        return;
    himmenna_tausta(40);
    // A cancelled or empty name saves nothing, but the card check and the background restore still
    // run.
    const auto nimi = kysy_tallennusnimi();
    if (nimi)
        if (palvelut().tallenna_tiedosto)
            palvelut().tallenna_tiedosto(*nimi, false);
    if (korttilista.count() < 2)
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
    nykyinen_kortti = std::clamp(nykyinen_kortti, 1, int(korttilista.count() - 1));
    palauta_tausta();
}

std::optional<QString> TMain_form::kysy_tallennusnimi()
{
    const auto nimi = qlt::ui().saveFileName(tiedostopyynto());
    palaa_kotikansioon();
    // An empty name counts as cancelled, just like a closed dialog.
    if (!nimi || nimi->isEmpty())
        return std::nullopt;
    return nimi;
}

// Finds the first card with no name but hand-typed content, shows it if another card is on screen,
// lets nimi_puuttuu react and returns true to stop the save. Cards with no name and nothing typed
// don't block. Example: card 2 is shown and card 4 has only a plot, so card 4 is shown and the
// save stops.
bool TMain_form::nimeton_kortti_estaa()
{
    for (int i = 1; i < korttilista.count(); ++i) {
        const TKortti &k = korttilista[i];
        if (!k.nimi.isEmpty() || !kirjoitettu_sisaltoa(k))
            continue;
        if (i != nykyinen_kortti) {
            nykyinen_kortti = i;
            updatefields();
        }
        nimi_puuttuu();
        return true;
    }
    return false;
}

void TMain_form::SaveWithOptionsClick()
{
    if (nimi_puuttuu())
        return;
    dosavefields();
    if (nimeton_kortti_estaa())
        return;
    // Saving with options is skipped when no handler is set. The fields are redisplayed either
    // way.
    if (komennot.tallenna_valinnoin)
        komennot.tallenna_valinnoin();
    updatefields();
}

// ---------------------------------------------------------------- free routines

void poista_nimettomat()
{
    // Each removal restarts the scan, because poista_kortti moves later cards down one index.
    for (bool loytyi = true; loytyi;) {
        loytyi = false;
        for (int i = 1; i < korttilista.count(); ++i) {
            if (korttilista[i].nimi.isEmpty()) {
                poista_kortti(i);
                debuggaa_aina(QStringLiteral("KORTTI ") + QString::number(i) + QStringLiteral(" POISTETTU! SYY: Kortilla ei nimeä"));
                // Keeps the same card shown. Example: card 4 is current and card 2 is removed, so
                // the current index becomes 3. When the current card itself is removed, the index
                // stays and points at the card that moved into its place.
                if (nykyinen_kortti > i)
                    --nykyinen_kortti;
                loytyi = true;
                break;
            }
        }
    }
    // std::max keeps the upper bound at 1 or more, so std::clamp gets a valid range even when
    // every card was removed.
    nykyinen_kortti = std::clamp(nykyinen_kortti, 1, std::max(1, int(korttilista.count() - 1)));
}

QString poista_et_merkki(const QString &text)
{
    // Removes every '&' from a copy, so "&Open" becomes "Open".
    return QString(text).remove(u'&');
}

void rekisteroi_tiedostotyyppi()
{
    // Does nothing when no handler is set. The same holds for deregistering below.
    if (palvelut().rekisteroi_tiedostotyyppi)
        palvelut().rekisteroi_tiedostotyyppi();
}

void poista_tiedostotyyppi()
{
    if (palvelut().poista_tiedostotyyppi)
        palvelut().poista_tiedostotyyppi();
}
