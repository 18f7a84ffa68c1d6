#pragma once
// The main window over a small collection with loans, a fixed clock for
// lending and the shipped English texts.
#include "core/settings_fixture.h"
#include "lending/lainaus.h"
#include "main/card_editor_fixture.h"
#include "lending/lainausikkunat.h"
#include "main/lista.h"
#include "main/selausikkunat.h"
#include "platform/delphi.h"
#include "support/test_home.h"

#include <QFile>

namespace qlt::test {

struct Laina {
    const char *nimi;
    const char *nauha;
    const char *lainassa = ""; // "%d" stands for the formatted date of paiva
};

inline std::string s(const QString &t)
{
    return t.toStdString();
}

// The texts of the message boxes shown so far, without the modal windows.
inline std::vector<QString> viestit()
{
    std::vector<QString> v;
    for (const Shown &sh : scripted().shown())
        if (sh.kind == Shown::Message || sh.kind == Shown::Plain)
            v.push_back(sh.text);
    return v;
}

class LendingTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        asetukset_form().aseta_vaikutukset(&effects);
        aseta_lainauskello([this] { return tanaan; });
        lista = std::make_unique<TLista_Form>();
        Lista_Form = lista.get();
        kytke_selausikkunat(*form);
        kytke_lainausikkunat(*form);
        QFile::remove(homeFile(QStringLiteral("data/profiles.ini")));
    }
    void TearDown() override
    {
        aseta_lainauskello(nullptr);
        irrota_lainausikkunat();
        irrota_selausikkunat();
        Lista_Form = nullptr;
        lista.reset();
        asetukset_form().notify_dates.set(QStringLiteral("30"));
        for (TextAsetus *a : {&asetukset_form().smtp_palvelin, &asetukset_form().email_nimi, &asetukset_form().email_addr})
            a->set({});
        asetukset_form().aseta_vaikutukset(nullptr);
        QFile::remove(homeFile(QStringLiteral("data/profiles.ini")));
        CardEditorTest::TearDown();
    }

    static QString pvm(int y, int m, int d) { return qlt::formatShortDate(QDate(y, m, d)); }
    QString tanaan_teksti() const { return qlt::formatShortDate(tanaan); }

    // Replaces the collection; loan states get "%d" replaced by today's date.
    void elokuvat(std::initializer_list<Laina> lista)
    {
        tyhjenna_lista();
        for (const Laina &l : lista) {
            TKortti &k = lisaa_kortti(QString::fromUtf8(l.nimi));
            k.kasetilla = QString::fromUtf8(l.nauha);
            k.lainassa = QString::fromUtf8(l.lainassa).replace(QStringLiteral("%d"), tanaan_teksti());
        }
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
    }

    static void profiilit_tiedostoon(const QByteArray &sisalto)
    {
        writeHomeFile(QStringLiteral("data/profiles.ini"), sisalto);
    }

    std::unique_ptr<TLista_Form> lista;
    QDate tanaan{2024, 3, 15};
    RecordingEffects effects;
};

} // namespace qlt::test
