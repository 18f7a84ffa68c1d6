#include "main/kokoelma_komennot.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "main/palvelut.h"
#include "main/peruuta_muutokset.h"
#include "main/progress_form_code.h"
#include "main/ulkoasu.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// This run left the open collection's text where the next start offers it.
bool g_palautus_tallessa = false;
// The end of the session waits for a window that needs the user.
bool g_lopetus_odottaa = false;
constexpr int kOdotusMs = 250;

// Keeps what is unsaved, the shown card's typing included, for the next start.
void kirjoita_palautus()
{
    // The shut-down has already freed the collection.
    if (korttilista.count() == 0)
        return;
    // A window open over the main window works on the card itself.
    if (Main_form && !QApplication::activeModalWidget()) {
        Main_form->paata_solun_muokkaus();
        dosavefields();
    }
    if (korttilista.muutettu && kirjoita_palautustiedosto(korttilista))
        g_palautus_tallessa = true;
}

// A deliberate No discards what was kept as well.
void hylkaa_palautus()
{
    if (!g_palautus_tallessa)
        return;
    g_palautus_tallessa = false;
    poista_palautustiedosto();
}

// Closes the main window as its close box does, once nothing else needs the
// user: a question or window still open is answered first.
void lopeta_kun_voi()
{
    TMain_form *f = Main_form;
    if (!f || f->lopetettu)
        return;
    while (QWidget *valikko = QApplication::activePopupWidget())
        valikko->close();
    if (QApplication::activeModalWidget() || progress_form) {
        if (!g_lopetus_odottaa) {
            g_lopetus_odottaa = true;
            QTimer::singleShot(kOdotusMs, f, [] {
                g_lopetus_odottaa = false;
                lopeta_kun_voi();
            });
        }
        return;
    }
    kirjoita_palautus();
    // The edits could not be saved and the program stays open on them.
    if (!f->close())
        kirjoita_palautus();
}

} // namespace

void istunto_paattyy(bool voi_kysya)
{
    if (!Main_form)
        return;
    // A read or save in progress owns the working file until it is done.
    if (progress_form) {
        QTimer::singleShot(kOdotusMs, Main_form, [voi_kysya] { istunto_paattyy(voi_kysya); });
        return;
    }
    kirjoita_palautus();
    if (voi_kysya)
        lopeta_kun_voi();
}

bool ask4save()
{
    // A cell still being edited is a change like any other.
    if (Main_form)
        Main_form->paata_solun_muokkaus();
    if (!korttilista.muutettu)
        return true;
    if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("Question.SaveChanges")), qlt::MsgType::Information,
                             qlt::Buttons::YesNo) != qlt::mrYes) {
        hylkaa_palautus();
        return true;
    }
    dosavefields();
    if (Main_form && Main_form->nimeton_kortti_estaa())
        return false;
    QString nimi = tietokanta_tiedosto;
    if (nimi.isEmpty()) {
        if (!Main_form)
            return false;
        const auto valittu = Main_form->kysy_tallennusnimi();
        if (!valittu)
            return false;
        nimi = *valittu;
    }
    if (palvelut().tallenna_tiedosto)
        palvelut().tallenna_tiedosto(nimi, true);
    // A save that failed said so; the edits are still here to save again.
    if (korttilista.muutettu)
        return false;
    // The save replaced the kept text with the file itself.
    g_palautus_tallessa = false;
    return true;
}

void uusi_tietokanta(const QString &fileName)
{
    if (!ask4save())
        return;
    if (QFileInfo::exists(fileName)) {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.FileAlreadyExistsGiveAnotherFilename")));
        if (Main_form && Main_form->koukut.Uusi_MenuClick)
            Main_form->koukut.Uusi_MenuClick();
        return;
    }
    // The covers the closed collection extracted go with it.
    siivoa_puretut_kannet();
    tietokanta_tiedosto = fileName;
    tyhjenna_lista();
    auto kortti = std::make_unique<TKortti>();
    kortti->nimi = kieli.hae(QStringLiteral("Main.GiveMovieName"));
    uusin_kortti = &korttilista.add(std::move(kortti));
    if (palvelut().tallenna_tiedosto)
        palvelut().tallenna_tiedosto(fileName, false);
}

bool lopeta_ohjelma()
{
    if (!Main_form || Main_form->lopetettu)
        return true;
    Main_form->lopetettu = true;
    TMain_form *f = Main_form;
    // Every step runs even when one before it failed, so the question to save
    // is always asked.
    debuggaa(QStringLiteral("Lopetetaan ohjelmaa ..."));
    qlt::guarded([] { asetukset_form().Kirjoita_ini(); });
    debuggaa(QStringLiteral("ini kirjoitettu, vapautetaan timerit"));
    qlt::guarded([f] {
        f->Timer1->stop();
        f->Timer2->stop();
        f->kansikuva_ajastin->stop();
        if (f->koukut.lista_sulje)
            f->koukut.lista_sulje();
        if (Lista_Form)
            Lista_Form->close();
    });
    debuggaa(QStringLiteral("ask4save"));
    bool jatka = true;
    qlt::guarded([&] { jatka = ask4save(); });
    if (!jatka) {
        // The edits could not be saved: the program stays open on them.
        f->lopetettu = false;
        f->Timer2->start();
        return false;
    }
    debuggaa(QStringLiteral("vapautetaan taustakuvat 1&2"));
    taustakuva = QImage();
    taustakuva_muut = QImage();
    taustakuva_tallessa.reset();
    debuggaa(QStringLiteral("vapautetaan undo-olio"));
    if (peruutus)
        qlt::guarded([] { peruutus->poista_vapautetut_kannet(true); });
    debuggaa(QStringLiteral("vapautetaan TKortti ja TKorttiLista"));
    korttilista.clear();
    tietokanta.clear();
    uusin_kortti = nullptr;
    debuggaa(QStringLiteral("poistetaan tilapäiset kansien kuvat"));
    qlt::guarded([] {
        if (palvelut().poista_tilapaiset_kannet)
            palvelut().poista_tilapaiset_kannet();
        // A copied card keeps its cover's own extension.
        QDir data(qlt::homePath(QStringLiteral("data")));
        for (const QString &kopio : data.entryList({QStringLiteral("kopio.*")}, QDir::Files))
            QFile::remove(data.filePath(kopio));
    });
    debuggaa(QStringLiteral("terminaattori tulee!"));
    kieli.nollaa();
    QCoreApplication::quit();
    return true;
}
