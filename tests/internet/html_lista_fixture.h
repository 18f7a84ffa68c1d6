/*
 * Holds the card data and language setup for the HTML list tests. Kortin_arvot carries eleven
 * string values that lisaa_html_kortti copies into a new TKortti in korttilista. golden_kokoelma
 * fills the list with three fixed cards. HtmlListTest loads the English texts and clears the list
 * before each test, and resets it afterwards. virheet reads back the error boxes recorded by the
 * scripted interaction.
 */
#pragma once
// Cards, the English texts and file helpers for the HTML list tests.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "platform/cp1252.h"
#include "platform/program_home.h"

#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace qlt::test {

// The field order is the order that the brace lists in golden_kokoelma follow. Every value is a
// string, and an empty string leaves that card field empty.
struct Kortin_arvot {
    QString kasetilla, nimi, alkup_nimi, vuosi, maa, luokitus, kesto, formaatti, arvosana, imdb_arvosana, imdb_koodi;
};

inline void lisaa_html_kortti(const Kortin_arvot &a)
{
    auto k = std::make_unique<TKortti>();
    k->kasetilla = a.kasetilla;
    k->nimi = a.nimi;
    k->alkup_nimi = a.alkup_nimi;
    k->vuosi = a.vuosi;
    k->maa = a.maa;
    k->luokitus = a.luokitus;
    k->kesto = a.kesto;
    k->formaatti = a.formaatti;
    k->arvosana = a.arvosana;
    k->imdb_arvosana = a.imdb_arvosana;
    k->imdb_koodi = a.imdb_koodi;
    // The card is moved into korttilista, so k is null from here on.
    korttilista.add(std::move(k));
}

// The collection of the golden file: a card with an IMDb code, one without
// and with empty ratings and hostile text, one with characters that
// Windows-1252 cannot hold.
inline void golden_kokoelma()
{
    tyhjenna_lista();
    lisaa_html_kortti({"1", "Alien", "Alien", "1979", "UK", "Sci-Fi", "117 min", "DVD", "9", "8.4", "0078748"});
    lisaa_html_kortti({"2", R"(<script>alert("x")</script> & %year%)", "", "2001", "Suomi", QStringLiteral("Kyllä"),
                       "90 min", QStringLiteral("VHS €"), "", "", ""});
    lisaa_html_kortti({"3", QStringLiteral("Łódź & 日本"), "Miasto", "1999", "PL", "Drama", "", "DivX", "7", "",
                       "tt 1&2"});
}

inline QByteArray lue_tiedosto(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void kirjoita_tiedosto(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper ends only this helper on failure, so the calling test goes on
    // unless it checks HasFatalFailure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class HtmlListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/English.lang")));
        asetukset_form().asetukset.imdb_us_palvelin = QStringLiteral("www.imdb.com");
        tyhjenna_lista();
    }
    void TearDown() override
    {
        // Clearing muutettu as well as the cards lets the next test start from a list marked as
        // unchanged.
        korttilista.clear();
        korttilista.muutettu = false;
    }
    // Error boxes shown so far.
    static QStringList virheet()
    {
        // Only Message entries of type Error are kept, in the order they were shown. Their texts
        // are returned.
        QStringList r;
        for (const auto &s : scripted().shown())
            if (s.kind == Shown::Message && s.type == MsgType::Error)
                r << s.text;
        return r;
    }
};

} // namespace qlt::test
