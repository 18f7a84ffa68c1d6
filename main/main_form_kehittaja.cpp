// The main window's list commands (print, text file, printer set-up,
// statistics) and its developer menu.
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/tiedostonkasittely.h"
#include "main/debugger_form.h"
#include "main/kehittaja.h"
#include "main/main_form_code.h"
#include "main/tulostus.h"
#include "platform/cp1252.h"
#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/text_lines.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>

namespace {

// Shows the debug window only when debug_ikkuna returns one.
void nayta_debug_ikkuna()
{
    if (TDebug_Form *d = debug_ikkuna())
        d->show();
}

} // namespace

// Wires the list commands and builds the developer menu. loyda returns the form's existing action
// of that name, or creates a new one owned by the form, so every name used below yields an action.
void TMain_form::kytke_listat_ja_kehittaja()
{
    const auto kytke = [this](QAction *a, void (TMain_form::*f)()) { return kytke_komento(a, [this, f] { (this->*f)(); }); };
    const auto loyda = [this](const char *nimi) {
        QAction *a = findChild<QAction *>(QLatin1String(nimi));
        if (!a) {
            a = new QAction(QLatin1String(nimi), this);
            a->setObjectName(QLatin1String(nimi));
        }
        return a;
    };
    kytke(loyda("TulostaLista"), &TMain_form::TulostaListaClick);
    kytke(loyda("TallennaListaTekstiTiedostoon"), &TMain_form::TallennaListaTekstiTiedostoonClick);
    kytke(loyda("TulostimenAsetukset"), &TMain_form::Printterin_asetukset);
    kytke(loyda("statistics"), &TMain_form::statisticsClick);

    // The developer menu in its fixed order, with fixed captions. Items with
    // a shortcut sit on the window too, so the keys work while the menu is
    // hidden; Ctrl+Alt+D's item is never shown.
    const auto kohta = [&](const char *nimi, const QString &teksti, const QKeySequence &nappaimet = {}) {
        QAction *a = loyda(nimi);
        a->setText(teksti);
        // An empty key sequence, the default, leaves the action off the window. Only items with
        // keys work while the menu is hidden.
        if (!nappaimet.isEmpty()) {
            a->setShortcut(nappaimet);
            addAction(a);
        }
        return a;
    };
    kytke(kohta("DeveloperMode1", QStringLiteral("Developer Mode"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)),
          &TMain_form::DeveloperMode1Click);
    // Items taken with loyda alone, and ReloadSKIN, are not connected here. An action that loyda
    // had to create shows its object name as its text.
    const QList<QAction *> jarjestys{
        kytke(kohta("NaytaDebuggeri", QStringLiteral("Näytä Debug infot"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)),
              &TMain_form::NaytaDebuggeriClick),
        kytke(kohta("remove_dupes", QStringLiteral("Remove dupe entries && clean")), &TMain_form::remove_dupesClick),
        kytke(kohta("Luetietojatxtfileestonlydelevoper1", QStringLiteral("Lue tietoja txt fileestä (only delevoper!!)")),
              &TMain_form::Luetietojatxtfileestonlydelevoper1Click),
        loyda("DevelRegisterFiletype"),
        loyda("Deregister1"),
        loyda("avaa_wanhatietokanta"),
        kytke(kohta("konvertoinimet1371", QStringLiteral("konvertoi nimet -> 1.37+"), QKeySequence(Qt::CTRL | Qt::Key_F12)),
              &TMain_form::konvertoinimet1371Click),
        kytke(kohta("ShowCardhiddenfields", QStringLiteral("Show Card hidden fields")),
              &TMain_form::ShowCardhiddenfieldsClick),
        ReloadSKIN,
        kohta("lisaa_tietokantaan", QStringLiteral("LISÄÄ TIETOKANTAAN")),
        kohta("Sekoitalistasorttest1", QStringLiteral("Sekoita lista (sort test)")),
    };
    // The menu is emptied first, so calling this again does not repeat items.
    Developer_menu->clear();
    Developer_menu->addActions(jarjestys);

    QAction *numeroi = kytke(kohta("NumerateToAlpha", QStringLiteral("numerate to alpha")), &TMain_form::NumerateToAlphaClick);
    TextPopup->addAction(numeroi);
    numeroi->setVisible(false);
    // The action is hidden again each time the popup opens, so it never shows in TextPopup.
    connect(TextPopup, &QMenu::aboutToShow, numeroi, [numeroi] { numeroi->setVisible(false); });

    // The file-handling code asks the form for list lines through this hook.
    tiedostohookit().listarivi = [](int kortti) { return listarivi(kortti); };
}

// ---------------------------------------------------------------- lists

void TMain_form::TulostaListaClick()
{
    tulosta_lista();
}

void TMain_form::TallennaListaTekstiTiedostoonClick()
{
    tallenna_lista_tekstina();
}

void TMain_form::Printterin_asetukset()
{
    printterin_asetukset();
}

void TMain_form::statisticsClick()
{
    nayta_tilastot();
}

// ---------------------------------------------------------------- developer menu

void TMain_form::DeveloperMode1Click()
{
    Developer_menu->menuAction()->setVisible(true);
}

// The debug checkbox is ticked after the window is shown. The message is logged whether or not a
// window exists.
void TMain_form::NaytaDebuggeriClick()
{
    if (TDebug_Form *d = debug_ikkuna()) {
        d->show();
        d->debug_enabled->setChecked(true);
    }
    debuggaa(QStringLiteral("DEBUGGERIMODE ENABLED! btw: ohjelma hidastuu..."));
}

void TMain_form::remove_dupesClick()
{
    if (qlt::ui().messageDlg(QStringLiteral("Hei, tää saattaa sotkea tietokannan! Jatketaanko"), qlt::MsgType::Warning,
                             qlt::Buttons::YesNoKeep)
        != qlt::mrYes)
        return;
    // The collection is marked changed only when siivoa_kortit reports a change.
    if (siivoa_kortit(korttilista))
        korttilista.muutettu = true;
    // The shown card may have been cleaned: show it again before anything
    // can store the old values over it.
    updatefields();
    // Merging duplicates is a separate step with its own confirmation. Answering no keeps the
    // cleaning that was already done.
    if (qlt::ui().messageDlg(QStringLiteral("Duperemove?"), qlt::MsgType::Warning, qlt::Buttons::YesNoKeep) != qlt::mrYes)
        return;
    yhdista_kaksoiskortit();
    updatefields();
}

void TMain_form::Luetietojatxtfileestonlydelevoper1Click()
{
    qlt::FileDialogRequest pyynto;
    pyynto.filter = QStringLiteral("TextFile (*.txt)");
    const std::optional<QString> nimi = qlt::ui().openFileName(pyynto);
    if (!nimi || nimi->isEmpty())
        return;
    QFile f(*nimi);
    // A file that cannot be opened throws qlt::IoError with the name and the reason.
    if (!f.open(QIODevice::ReadOnly))
        throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(*nimi, f.errorString()));
    QStringList epailyttavat;
    // The file is decoded as Windows-1252 and split into lines. Names that look wrong are
    // collected in epailyttavat and logged below with the debug window shown.
    auto kortit = lue_tv_listaus(qlt::splitTextLines(qlt::fromCp1252(f.readAll())), &epailyttavat);
    f.close();
    for (const QString &nimi_ : epailyttavat) {
        nayta_debug_ikkuna();
        debuggaa_aina(QStringLiteral("VIRHE?! ks. ") + nimi_);
    }
    // Each new card is appended, made current and redrawn in turn. The list ends back on card 1,
    // even when the file gave no cards.
    nykyinen_kortti = int(korttilista.count() - 1);
    for (auto &kortti : kortit) {
        uusin_kortti = &korttilista.add(std::move(kortti));
        korttilista.muutettu = true;
        nykyinen_kortti = int(korttilista.count() - 1);
        updatefields();
        repaint();
    }
    nykyinen_kortti = 1;
    updatefields();
}

void TMain_form::konvertoinimet1371Click()
{
    if (konvertoi_nimet(korttilista))
        korttilista.muutettu = true;
    updatefields();
    qlt::informationBox(QStringLiteral("Cards converted!"));
}

void TMain_form::ShowCardhiddenfieldsClick()
{
    // The same range as on_kortti: index 0 and anything past the end show nothing.
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    const TKortti &k = korttilista[nykyinen_kortti];
    qlt::ui().showMessage(QStringLiteral("IMDB_koodi=") + k.imdb_koodi + u'\r' + QStringLiteral("Cover_URL=") + k.kansi_url);
}

void TMain_form::NumerateToAlphaClick()
{
    // Cancel gives no value and stops. An empty answer still runs the numbering.
    const std::optional<QString> sanat =
        qlt::ui().inputBox(QStringLiteral("Dont numerate"), QStringLiteral("if id or format"), QString());
    if (!sanat)
        return;
    dosavefields();
    // The list is sorted with jarjesta(0) first, but only when that hook is set.
    if (const auto &jarjesta = tiedostohookit().jarjesta)
        jarjesta(0);
    // The collection is marked changed only when numeroi_kasetit reports a change.
    if (numeroi_kasetit(korttilista, *sanat))
        korttilista.muutettu = true;
    updatefields();
}
