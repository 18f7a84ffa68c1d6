#include "main/peruuta_muutokset.h"

#include "core/debugger.h"
#include "platform/interaction.h"
#include "platform/stored_path.h"
#include "platform/program_home.h"

#include <QFileInfo>

std::unique_ptr<TPeruuta_muutokset> peruutus;

namespace {

bool nykyinen_olemassa()
{
    return nykyinen_kortti > 0 && nykyinen_kortti < korttilista.count();
}

} // namespace

TPeruuta_muutokset::TPeruuta_muutokset()
    : m_kopio(std::make_unique<TKortti>())
{
}

bool TPeruuta_muutokset::on_nykyisen() const
{
    return nykyinen_olemassa() && m_indeksi == nykyinen_kortti && m_tunniste == korttilista[nykyinen_kortti].tunniste;
}

void TPeruuta_muutokset::tallenna()
{
    if (!nykyinen_olemassa())
        return;
    tallenna_tila(korttilista[nykyinen_kortti]);
}

void TPeruuta_muutokset::tallenna_tila(const TKortti &tila)
{
    if (!nykyinen_olemassa())
        return;
    debuggaa(QStringLiteral("Undotiedot tallennettu"));
    m_kopio->Assign(tila);
    m_indeksi = nykyinen_kortti;
    m_tunniste = korttilista[nykyinen_kortti].tunniste;
}

void TPeruuta_muutokset::tallenna_jos_uusi()
{
    // The index alone can point at another card after a sort, a delete or an
    // open; the card's identity decides.
    if (!on_nykyisen())
        tallenna();
}

bool TPeruuta_muutokset::palauta()
{
    if (!on_nykyisen()) {
        debuggaa(QStringLiteral("Undo: tallennettu kopio kuuluu toiselle kortille, ei palauteta"));
        return false;
    }
    if (!m_kopio->kansikuva.isEmpty()) {
        const auto path = qlt::resolveStoredPath(qlt::programHome(), m_kopio->kansikuva);
        if (!path || !QFileInfo::exists(*path)) {
            qlt::ui().messageDlg(QStringLiteral("ERROR: Cover cannot be restored! It has been deleted"), qlt::MsgType::Information, qlt::Buttons::Ok);
            m_kopio->kansikuva.clear();
        }
    }
    // A loan is made for every movie of a tape at once, often in another
    // window, and the history only grows: undoing one card never takes back
    // its part of a loan, so the card keeps its loan state and history.
    TKortti &kortti = korttilista[nykyinen_kortti];
    QString lainassa = kortti.lainassa;
    QStringList lainahistoria = kortti.lainahistoria;
    kortti.Assign(*m_kopio);
    kortti.lainassa = std::move(lainassa);
    kortti.lainahistoria = std::move(lainahistoria);
    if (paivita)
        paivita();
    return true;
}
