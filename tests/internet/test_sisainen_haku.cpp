// The word rule of the shared-database look-up, and the name index against
// the plain two passes over every card.
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/main_form_text.h"
#include "core/sisainen_haku.h"

#include "support/resource_limits.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct TasmaavatTapaus {
    const char16_t *nimi;
    const char16_t *ehdokas;
    bool tulos;
};

TEST(NimetTasmaavat, WordsAfterTheDashWithoutTheNote)
{
    const TasmaavatTapaus tapaukset[] = {
        // Stage 1 drops "Rocky - ", stage 2 the year, and the last word "2" is too short.
        {u"Rocky - Part 2 (1979)", u"Part", true},
        {u"Rocky - Part 2 (1979)", u"Apart from us", true},
        {u"Rocky - Part 2 (1979)", u"Rocky", false},
        // Only the first "- " counts; a dash at the end is no separator.
        {u"A - B - Cat", u"B - C", false},
        {u"A - Bee - Cat", u"bee - cat", true},
        {u"Alien-", u"Alien-", true},
        {u"Alien-", u"Alien", false},
        // Every word must occur, ignoring case with the Finnish letters.
        {u"Star Wars", u"STAR WARS: A NEW HOPE", true},
        {u"Star Wars", u"Star Trek", false},
        {u"ÄLIEN", u"älien", true},
        // Two blanks give an empty word, which matches nothing.
        {u"Star  Wars", u"Star  Wars", false},
        // A note alone yields no word: every name matches.
        {u"(1979)", u"Anything at all", true},
        {u"x", u"", true},
        // A one-character last word is not used, a longer one is.
        {u"Alien 3", u"Alien", true},
        {u"Alien 34", u"Alien", false},
        {u"Alien 34", u"Alien 34", true},
    };
    for (const auto &t : tapaukset)
        EXPECT_EQ(nimet_tasmaavat(QString::fromUtf16(t.nimi), QString::fromUtf16(t.ehdokas)), t.tulos)
            << QString::fromUtf16(t.nimi).toStdString() << " / " << QString::fromUtf16(t.ehdokas).toStdString();
}

TEST(NimetTasmaavat, WordSplitting)
{
    const struct {
        const char16_t *nimi;
        QStringList sanat;
    } tapaukset[] = {
        {u"Rocky - Part 2 (1979)", {QStringLiteral("Part")}},
        {u"Star  Wars", {QStringLiteral("Star"), QString(), QStringLiteral("Wars")}},
        {u"Alien ", {QStringLiteral("Alien")}},
        {u"(1979)", {}},
        {u"a b c", {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto &t : tapaukset)
        EXPECT_EQ(nimen_hakusanat(QString::fromUtf16(t.nimi)), t.sanat) << QString::fromUtf16(t.nimi).toStdString();
}

TEST(NimetTasmaavat, DiagnosticsAreWrittenOnceWhileTheLogKeepsThem)
{
    TDebugLog &loki = debugLog();
    loki.clear();
    loki.setDebugEnabled(true);
    nimet_tasmaavat(QStringLiteral("Rocky - Part Two (1979)"), QStringLiteral("x"));
    nimet_tasmaavat(QStringLiteral("Rocky - Part Two (1979)"), QStringLiteral("y"));
    const QStringList odotettu = {
        QStringLiteral("Search STR (vaihe#1)=Part Two (1979)\\\\"),
        QStringLiteral("Search STR (vaihe#2, eng. nimi poistettu)=Part Two\\\\"),
        QStringLiteral("hakusana 1#=Part\\\\"),
        QStringLiteral("hakusana 2#=Two\\\\"),
    };
    QStringList rivit;
    for (const QString &r : loki.lines())
        if (r.contains(QStringLiteral("Search STR")) || r.contains(QStringLiteral("hakusana")))
            rivit << r;
    loki.setDebugEnabled(false);
    loki.clear();
    EXPECT_EQ(rivit, odotettu);
}

// ---------------------------------------------------------------- passes

TOmaList lista_nimista(const QStringList &nimet)
{
    TOmaList l;
    l.add(luo_nollakortti());
    for (const QString &n : nimet) {
        auto k = std::make_unique<TKortti>();
        k->nimi = n;
        l.add(std::move(k));
    }
    return l;
}

// The look-up as the two plain passes over every card.
THakutulos kaksi_kierrosta(const TOmaList &lista, const QString &nimi)
{
    THakutulos t;
    const qsizetype viimeinen = std::min(lista.count() - 1, kHaettaviaKortteja);
    if (nimi.size() < 2)
        return t;
    const QString pieni = pienet_az(nimi);
    for (qsizetype i = 1; i <= viimeinen; ++i)
        if (pienet_az(lista[i].nimi) == pieni)
            t.tarkat.push_back(int(i));
    if (nimi.size() < 3)
        return t;
    for (qsizetype i = 1; i <= viimeinen; ++i)
        if (nimet_tasmaavat(nimi, lista[i].nimi) || sisaltaa(nimi, lista[i].nimi))
            t.sanat.push_back(int(i));
    return t;
}

TEST(Nimihakemisto, PassesByNameLength)
{
    const TOmaList l = lista_nimista({QStringLiteral("Al"), QStringLiteral("Alien"), QStringLiteral("Aliens"),
                                      QStringLiteral("AL"), QStringLiteral("älien"), QStringLiteral("ÄLIEN"),
                                      QStringLiteral("The Alien Show"), QStringLiteral("Rocky"), QStringLiteral("Part Two")});
    const TNimihakemisto h(l);
    const struct {
        const char16_t *nimi;
        std::vector<int> tarkat;
        std::vector<int> sanat;
    } tapaukset[] = {
        {u"A", {}, {}},                             // one character: no look-up
        {u"al", {1, 4}, {}},                        // two: the exact pass only
        {u"ALIEN", {2}, {2, 3, 7}},                 // three or more: both passes; A is no Ä
        {u"ÄLIEN", {6}, {5, 6}},                    // exact lowers A-Z only, the words ignore case
        {u"Rocky - Part 2 (1979)", {}, {9}},        // the single word Part
        {u"(1979)", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // no word: every card
        {u"Alien  Show", {}, {}},                   // an empty word, and no name holds the double blank
    };
    for (const auto &t : tapaukset) {
        const QString nimi = QString::fromUtf16(t.nimi);
        const THakutulos r = h.hae(nimi);
        EXPECT_EQ(r.tarkat, t.tarkat) << nimi.toStdString();
        EXPECT_EQ(r.sanat, t.sanat) << nimi.toStdString();
        const THakutulos ref = kaksi_kierrosta(l, nimi);
        EXPECT_EQ(r.tarkat, ref.tarkat) << nimi.toStdString();
        EXPECT_EQ(r.sanat, ref.sanat) << nimi.toStdString();
    }
}

TEST(Nimihakemisto, CardsPastTheLimitAreNotExamined)
{
    QStringList nimet;
    for (qsizetype i = 0; i < kHaettaviaKortteja + 2; ++i)
        nimet << (i < kHaettaviaKortteja - 1 ? QStringLiteral("x") : QStringLiteral("Zorro"));
    const TOmaList l = lista_nimista(nimet);
    const THakutulos r = TNimihakemisto(l).hae(QStringLiteral("Zorro"));
    EXPECT_EQ(r.tarkat, std::vector<int>{int(kHaettaviaKortteja)});
    EXPECT_EQ(r.sanat, std::vector<int>{int(kHaettaviaKortteja)});
}

// Names from a small alphabet with blanks, dashes, parentheses and Finnish
// letters, so that short words, notes and double blanks turn up often.
QString satunnainen_nimi(QRandomGenerator &g, int pisin)
{
    static const QString merkit = QStringLiteral("abcABC äÄö -()1");
    const int n = int(g.bounded(pisin + 1));
    QString s;
    for (int i = 0; i < n; ++i)
        s += merkit.at(int(g.bounded(merkit.size())));
    return s;
}

TEST(Nimihakemisto, EqualsThePlainPassesOverRandomDatabases)
{
    QRandomGenerator g(18);
    for (int kierros = 0; kierros < 30; ++kierros) {
        QStringList nimet;
        const int koko = int(g.bounded(1, 300));
        for (int i = 0; i < koko; ++i)
            nimet << satunnainen_nimi(g, 14);
        const TOmaList l = lista_nimista(nimet);
        const TNimihakemisto h(l);
        for (int haku = 0; haku < 60; ++haku) {
            // Half of the names typed are parts of database names.
            QString nimi = satunnainen_nimi(g, 9);
            if (haku % 2 == 0) {
                const QString &n = nimet.at(int(g.bounded(koko)));
                const int alku = int(g.bounded(qMax(1, int(n.size()))));
                nimi = n.mid(alku, int(g.bounded(12)));
            }
            const THakutulos r = h.hae(nimi);
            const THakutulos ref = kaksi_kierrosta(l, nimi);
            ASSERT_EQ(r.tarkat, ref.tarkat) << nimi.toStdString();
            ASSERT_EQ(r.sanat, ref.sanat) << nimi.toStdString();
        }
    }
}

TEST(Nimihakemisto, FollowsTheDatabaseWhenItIsReadAgain)
{
    // An index is sized by what the list holds, an empty one included.
    const qlt::test::AddressSpaceLimit raja(qint64(64) << 20);
    tietokanta.clear();
    tietokanta = lista_nimista({QStringLiteral("Alien")});
    EXPECT_EQ(tietokannan_hakemisto().hae(QStringLiteral("Alien")).tarkat, std::vector<int>{1});
    tietokanta.clear();
    tietokanta = lista_nimista({QStringLiteral("Heat"), QStringLiteral("Alien")});
    EXPECT_EQ(tietokannan_hakemisto().hae(QStringLiteral("Alien")).tarkat, std::vector<int>{2});
    tietokanta.clear();
    EXPECT_TRUE(tietokannan_hakemisto().hae(QStringLiteral("Alien")).tarkat.empty());
    pudota_tietokannan_hakemisto();
}

} // namespace
