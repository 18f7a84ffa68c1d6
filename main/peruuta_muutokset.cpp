/*
 * Keeps one undo snapshot of a card in korttilista, tied to both its index and its tunniste so
 * that it is never restored onto a different card. tallenna_jos_uusi takes a snapshot when the
 * shown card is not the snapshot's card, palauta copies the snapshot back, and lainauskomento
 * carries loan changes into the snapshot. Cover files the shown card let go of wait in
 * m_vapautetut and are deleted once the snapshot cannot give them back.
 */
#include "main/peruuta_muutokset.h"

#include "core/debugger.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"
#include "platform/stored_path.h"
#include "platform/program_home.h"

#include <QFileInfo>

// The program's one snapshot holder. While it is null, the free lainauskomento runs commands
// directly.
std::unique_ptr<TPeruuta_muutokset> peruutus;

namespace {

bool nykyinen_olemassa()
{
    // Index 0 never counts as a card here.
    return nykyinen_kortti > 0 && nykyinen_kortti < korttilista.count();
}

// Two stored cover paths that name the same file (the lookup ignores case).
bool sama_kansi(const QString &a, const QString &b)
{
    // An empty path never matches, not even another empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const auto pa = qlt::resolveStoredPath(qlt::programHome(), a);
    const auto pb = qlt::resolveStoredPath(qlt::programHome(), b);
    if (!pa || !pb)
        return false;
    // A file that does not exist has an empty canonical path, which is treated as no match.
    const QString ka = QFileInfo(*pa).canonicalFilePath();
    return !ka.isEmpty() && ka == QFileInfo(*pb).canonicalFilePath();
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
    // Index and identity together mark the card; on_nykyisen and kopion_kortti check both.
    m_indeksi = nykyinen_kortti;
    m_tunniste = korttilista[nykyinen_kortti].tunniste;
    // The covers the previous card let go of cannot come back any more.
    poista_vapautetut_kannet();
}

TKortti *TPeruuta_muutokset::kopion_kortti() const
{
    // Null when the snapshot's card was deleted, moved or replaced: the index must be in range and
    // must still hold the same tunniste.
    if (m_indeksi < 1 || m_indeksi >= korttilista.count() || korttilista[m_indeksi].tunniste != m_tunniste)
        return nullptr;
    return &korttilista[m_indeksi];
}

void TPeruuta_muutokset::lainauskomento(const std::function<void()> &komento)
{
    const TKortti *ennen = kopion_kortti();
    // The loan state before the command is recorded only when the snapshot's card still exists.
    const QString lainassa = ennen ? ennen->lainassa : QString();
    const QStringList lainahistoria = ennen ? ennen->lainahistoria : QStringList();
    komento();
    // The command may have added or removed cards.
    const TKortti *jalkeen = ennen ? kopion_kortti() : nullptr;
    if (!jalkeen)
        return;
    // Each loan field is copied into the snapshot only when the command changed it. An unchanged
    // field keeps the snapshot's value, so an undo still reverts typed edits to it.
    if (jalkeen->lainassa != lainassa)
        m_kopio->lainassa = jalkeen->lainassa;
    if (jalkeen->lainahistoria != lainahistoria)
        m_kopio->lainahistoria = jalkeen->lainahistoria;
}

void lainauskomento(const std::function<void()> &komento)
{
    if (peruutus)
        peruutus->lainauskomento(komento);
    else
        komento();
}

void TPeruuta_muutokset::vapauta_kansi(const QString &kansikuva)
{
    if (kansikuva.isEmpty())
        return;
    m_vapautetut << kansikuva;
    poista_vapautetut_kannet();
}

void TPeruuta_muutokset::poista_vapautetut_kannet(bool sulkeutuu)
{
    // When closing, or when the snapshot's card is gone, nothing is held back and every freed path
    // goes to deletion.
    const bool kopio_voimassa = !sulkeutuu && kopion_kortti();
    QStringList jaavat;
    for (const QString &kansi : std::as_const(m_vapautetut)) {
        if (kopio_voimassa && sama_kansi(kansi, m_kopio->kansikuva)) {
            // A path listed twice is kept only once.
            if (!jaavat.contains(kansi))
                jaavat << kansi;
            continue;
        }
        // Refused while a card uses the file or when it is not the program's own.
        ::poista_kansitiedosto(kansi, nullptr);
    }
    // Paths whose deletion was refused leave the list as well; only those held for the snapshot
    // remain.
    m_vapautetut = jaavat;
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
    // A snapshot cover whose file no longer exists is cleared after the message, so the restored
    // card gets no path to a missing file.
    if (!m_kopio->kansikuva.isEmpty()) {
        const auto path = qlt::resolveStoredPath(qlt::programHome(), m_kopio->kansikuva);
        if (!path || !QFileInfo::exists(*path)) {
            qlt::ui().messageDlg(QStringLiteral("ERROR: Cover cannot be restored! It has been deleted"), qlt::MsgType::Information, qlt::Buttons::Ok);
            m_kopio->kansikuva.clear();
        }
    }
    TKortti &kortti = korttilista[nykyinen_kortti];
    // The current cover is remembered so that, if the restore puts a different file in its place,
    // the old one is freed.
    const QString kansi = kortti.kansikuva;
    kortti.Assign(*m_kopio);
    if (!sama_kansi(kansi, kortti.kansikuva))
        vapauta_kansi(kansi);
    // paivita is optional; without it the card data changes but nothing redisplays.
    if (paivita)
        paivita();
    return true;
}
