/*
 * Provides the shared set-up and text builders for the collection file tests.
 * CollectionTest::SetUp puts the program's global state back to a fixed start before each test:
 * the language, file hooks, settings, card list, database names, temp folder and scripted
 * interaction. blokki and otsake build collection file text byte by byte, with CRLF line ends.
 * taysi_kortti and korttiteksti give a fully filled card and the writer's own text for it, so
 * tests can compare whole files.
 */
#pragma once
// Shared set-up of the collection file tests: English texts, an empty
// collection, default settings and hooks, and builders of collection texts.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "platform/cp1252.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace collection_test {

// One card block: 56 lines with neutral values, some replaced, then the end marker.
inline QByteArray blokki(const std::map<int, QByteArray> &rivit = {}, bool loppumerkki = true)
{
    QByteArray out;
    for (int r = 1; r <= 56; ++r) {
        QByteArray arvo;
        if (r == 1)
            arvo = "Nimi";
        else if ((r >= 39 && r <= 47) || r == 50)
            arvo = "FALSE";
        else if (r == 49)
            arvo = "0";
        if (auto it = rivit.find(r); it != rivit.end())
            arvo = it->second;
        out += arvo + "\r\n";
    }
    // Passing false leaves the block without its end marker.
    if (loppumerkki)
        out += "## Seuraava kortti\r\n";
    return out;
}

inline QByteArray otsake(const QByteArray &versio = "1.38", const QByteArray &riveja = "53", int kortteja = 1)
{
    // The header lines are the program name, the saving version, the card count, the line count
    // and the start marker. The start marker's non-ASCII letters are written as raw single bytes,
    // not UTF-8.
    return "Hae Quillotheque\r\n"
           "Tietokanta tallennettu ohjelman versiolla="
           + versio + "\r\nKortteja=" + QByteArray::number(kortteja) + "\r\nRiveja=" + riveja
           + "\r\n## Tietokanta alkaa t\xe4st\xe4\r\n";
}

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state touched here is global, so each step resets something a previous test may have
        // changed.
        kieli.nollaa();
        kieli.lataa(qlt::test::homeFile(QStringLiteral("data/lang/English.lang")));
        tiedostohookit() = {};
        asetukset_form().avaa_kannet_heti.set(false);
        asetukset_form().notify_enabled.set(false);
        asetukset_form().tallenna_sortattuna.set(false);
        asetukset_form().asetukset.SaveSortBy = 0;
        tyhjenna_lista();
        korttilista.muutettu = false;
        tietokanta.clear();
        tietokanta_tiedosto.clear();
        QDir(qlt::test::homeFile(QStringLiteral("data/temp"))).removeRecursively();
        QDir().mkpath(qlt::test::homeFile(QStringLiteral("data/temp")));
        // A leftover entry with either name is removed whether it is a file or a directory.
        for (const char *f : {"avattu.$$$", "resume.qlt"}) {
            const QString p = qlt::test::homeFile(QString::fromLatin1(f));
            if (QFileInfo(p).isDir())
                QDir(p).removeRecursively();
            else
                QFile::remove(p);
        }
        qlt::test::scripted().reset();
    }
    // Hooks are cleared again on exit so a hook installed by one test cannot reach the next.
    void TearDown() override { tiedostohookit() = {}; }

    // Writes a file below the program home and returns its relative name.
    QString kirjoita(const QString &nimi, const QByteArray &sisalto)
    {
        qlt::test::writeHomeFile(nimi, sisalto);
        return nimi;
    }

    // Returns the texts the scripted interaction recorded as shown to the user.
    std::vector<QString> naytetyt() const { return qlt::test::scripted().texts(); }

    // Looks the key up in the English texts loaded by SetUp.
    static QString teksti(const char *key) { return kieli.hae(QString::fromLatin1(key)); }
};

// A card with a value in every field, Windows-1252 letters included.
inline std::unique_ptr<TKortti> taysi_kortti(int n)
{
    auto k = std::make_unique<TKortti>();
    const QString s = QString::number(n);
    k->nimi = QStringLiteral("Elokuva ") + s;
    k->luokitus = QStringLiteral("Draama");
    k->maa = QStringLiteral("Suomi");
    k->kasetilla = QStringLiteral("Kyllä");
    k->aani = QStringLiteral("Ääniraita Dolby");
    k->paanayttelijat = QStringLiteral("Émile, Zoë");
    k->ohjaaja = QStringLiteral("Ohjaaja ") + s;
    k->juoni = QStringLiteral("Juoni maksaa 5 €, “lainaukset” ja ‰");
    k->kuvasuhde = QStringLiteral("16:9");
    k->sijainti = QStringLiteral("Hylly ") + s;
    k->lainassa = QStringLiteral("Matti");
    k->formaatti = QStringLiteral("DVD");
    k->kesto = QStringLiteral("120 min");
    k->vuosi = QStringLiteral("1999");
    k->varit = QStringLiteral("Värit");
    k->arvosana = QStringLiteral("4");
    for (int i = 0; i < 9; ++i) {
        k->lisatieto_nimi[size_t(i)] = QStringLiteral("Kenttä %1").arg(i);
        k->lisatieto[size_t(i)] = QStringLiteral("Arvo %1").arg(i);
        // The flags alternate with the parity of n. For n = 1, i = 0 gives 1 and i = 1 gives 0.
        k->extrat[size_t(i)] = (i + n) % 2;
    }
    // For n = 3 the cover is data\temp\10000003.jpg and the IMDb code is 0100003.
    k->kansikuva = QStringLiteral("data\\temp\\%1.jpg").arg(10000000 + n);
    k->imdb_koodi = QStringLiteral("0%1").arg(100000 + n);
    k->nauhan_pituus = QStringLiteral("E-180");
    k->kommentit = QStringLiteral("Kommentti");
    k->extra_info = QStringLiteral("Extra");
    k->muistionakyma = 2;
    k->hae_kansi = false;
    k->kansi_url = QStringLiteral("http://example.invalid/c.jpg");
    k->imdb_arvosana = QStringLiteral("7.5");
    k->alkup_nimi = QStringLiteral("Original ") + s;
    k->region = QStringLiteral("R2");
    k->dvd_tyyppi = QStringLiteral("DVD-9");
    // The loan history holds an empty entry and an entry with a double quote.
    k->lainahistoria = QStringList{QStringLiteral("#LENTTO# Matti Meikäläinen,1.2.2003"), QString(), QStringLiteral("a\"b")};
    return k;
}

// The text of one card as the writer produces it, for whole-card comparisons.
inline QByteArray korttiteksti(const TKortti &k)
{
    TOmaList l;
    // The list is given a zero card first, and a copy of k follows it. The returned text is the
    // whole collection text, not k's lines alone.
    l.add(luo_nollakortti());
    l.add(std::make_unique<TKortti>()).Assign(k);
    return kokoelman_teksti(l);
}

} // namespace collection_test
