#include "core/database_code.h"
#include "platform/font_files.h"
#include "platform/program_home.h"
#include "tapes/tarra_fontit.h"
#include "tapes/tarrat_asettelu.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Every character is as wide as the cell is high: easy to reason about.
int neliot(const QString &t, const QString &, int h, bool)
{
    return int(t.size()) * h;
}

struct Rivi {
    QString teksti;
    int korkeus;
    bool lihava;
    int y;
};

std::vector<Rivi> nimirivit(const TSivutarra &t)
{
    std::vector<Rivi> r;
    for (const TTarranTeksti &x : t.tekstit)
        if (x.kasvo != kPystyfontti) {
            EXPECT_EQ(x.paikka.x(), 560);
            r.push_back({x.teksti, x.korkeus, x.lihava, x.paikka.y()});
        }
    return r;
}

bool operator==(const Rivi &a, const Rivi &b)
{
    return a.teksti == b.teksti && a.korkeus == b.korkeus && a.lihava == b.lihava && a.y == b.y;
}

void PrintTo(const Rivi &r, std::ostream *os)
{
    *os << r.teksti.toStdString() << " h" << r.korkeus << (r.lihava ? " bold" : "") << " y" << r.y;
}

QStringList nimet(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QString(QChar(u'A' + i - 1));
    return l;
}

} // namespace

TEST(SideLabelLayout, NameLinesByTheNumberOfNames)
{
    auto rivit = [](int n) { return nimirivit(sivutarran_asettelu("1", nimet(n), Qt::white, neliot)); };
    EXPECT_EQ(rivit(1), (std::vector<Rivi>{{"A", 155, true, 225 - 77}}));
    EXPECT_EQ(rivit(2), (std::vector<Rivi>{{"A", 155, true, 140 - 77}, {"B", 155, true, 320 - 77}}));
    // Three lines of 145 would stand 120 apart and four of 115 90 apart, one
    // box over the next: they share the height between the rules (10 to 440)
    // evenly instead, as high as their share.
    EXPECT_EQ(rivit(3), (std::vector<Rivi>{{"A", 143, true, 82 - 71}, {"B", 143, true, 225 - 71}, {"C", 143, true, 368 - 71}}));
    EXPECT_EQ(rivit(4), (std::vector<Rivi>{{"A", 107, true, 64 - 53}, {"B", 107, true, 171 - 53},
                                          {"C", 107, true, 279 - 53}, {"D", 107, true, 386 - 53}}));
    // Five and six names are set in three lines of pairs.
    EXPECT_EQ(rivit(5), (std::vector<Rivi>{{"A, B", 143, true, 11}, {"C, D", 143, true, 154}, {"E", 143, true, 297}}));
    EXPECT_EQ(rivit(6), (std::vector<Rivi>{{"A, B", 143, true, 11}, {"C, D", 143, true, 154}, {"E, F", 143, true, 297}}));
    const TSivutarra seitsemalla = sivutarran_asettelu("1", nimet(7), Qt::white, neliot);
    EXPECT_TRUE(seitsemalla.liikaa_elokuvia);
    EXPECT_FALSE(sivutarran_asettelu("1", nimet(6), Qt::white, neliot).liikaa_elokuvia);

    // Three, four and more than six lines: every name is drawn, in order, and the lines share the
    // height between the templates' rules without overlapping.
    for (int n : {3, 4, 7, 10, 12, 15, 26}) {
        SCOPED_TRACE(n);
        const auto r = rivit(n);
        ASSERT_EQ(int(r.size()), n);
        for (int q = 0; q < n; ++q) {
            EXPECT_EQ(r[size_t(q)].teksti, QString(QChar(u'A' + q)));
            EXPECT_TRUE(r[size_t(q)].lihava);
            EXPECT_EQ(r[size_t(q)].korkeus, r[0].korkeus) << "one height for all";
            EXPECT_GE(r[size_t(q)].y, 10);
            EXPECT_LE(r[size_t(q)].y + r[size_t(q)].korkeus, 440);
            if (q > 0) {
                EXPECT_LE(r[size_t(q - 1)].y + r[size_t(q - 1)].korkeus, r[size_t(q)].y);
            }
        }
        EXPECT_LE(r[0].korkeus, n > 6 ? 80 : 145);
        EXPECT_GE(n * r[0].korkeus, 430 - n) << "the lines use the height there is";
    }
    // Seven lines stand 430 / 7 apart, as high as that.
    EXPECT_EQ(rivit(7)[0], (Rivi{"A", 61, true, 41 - 30}));
    EXPECT_EQ(rivit(7)[6], (Rivi{"G", 61, true, 409 - 30}));

    // A line long enough for the larger long-line height stays within its share.
    QStringList pitkat = nimet(8);
    pitkat[3] = QString(55, u'x');
    const auto r8 = nimirivit(sivutarran_asettelu("1", pitkat, Qt::white, [](const QString &, const QString &, int, bool) { return 10; }));
    ASSERT_EQ(r8.size(), 8u);
    EXPECT_EQ(r8[3].korkeus, r8[0].korkeus);
    EXPECT_LE(r8[3].y + r8[3].korkeus, r8[4].y);

    EXPECT_TRUE(rivit(0).empty());
}

TEST(SideLabelLayout, LongLinesGetSmallerAndTooWideOnesLoseTheirParentheses)
{
    auto pitka = [](int n) { return QString(n, u'x'); };
    const QString kapea = QStringLiteral("i");
    auto kapeat = [](const QString &, const QString &, int, bool) { return 10; };
    struct Case {
        QStringList nimet;
        std::vector<Rivi> odotettu;
    };
    const Case cases[] = {
        {{pitka(50)}, {{pitka(50), 155, true, 148}}},
        {{pitka(51)}, {{pitka(51), 116, true, 225 - 58}}},
        {{pitka(61)}, {{pitka(61), 97, false, 225 - 48}}},
        // The second of two lines starts from the height the first ended with.
        {{pitka(55), kapea}, {{pitka(55), 116, true, 140 - 58}, {kapea, 116, true, 320 - 58}}},
        {{pitka(65), kapea}, {{pitka(65), 97, false, 140 - 48}, {kapea, 97, true, 320 - 48}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nimet.join('|').toStdString());
        EXPECT_EQ(nimirivit(sivutarran_asettelu("1", c.nimet, Qt::white, kapeat)), c.odotettu);
    }

    // Wider than 2818 pixels: cut at the first "(" and set again by the shorter
    // text (155 for 20 characters), which at 20 squares of 155 is still too
    // wide and gets as small as fits 2808 pixels, centred where it stood.
    const QString sulkeilla = QStringLiteral("The Long Title Of It (1979) (remastered edition, widescreen!)");
    ASSERT_GT(sulkeilla.size(), 60);
    auto rivit = nimirivit(sivutarran_asettelu("1", {sulkeilla}, Qt::white, neliot));
    EXPECT_EQ(rivit, (std::vector<Rivi>{{"The Long Title Of It", 140, true, 225 - 70}}));
    const QString ilman = QStringLiteral("A title without any brackets that runs far");
    rivit = nimirivit(sivutarran_asettelu("1", {ilman}, Qt::white, neliot));
    EXPECT_EQ(rivit, (std::vector<Rivi>{{ilman, 66, true, 225 - 33}}));
}

TEST(SideLabelLayout, EveryNameStaysOnTheLabelSmallerOrCutShortWithAnEllipsis)
{
    // Characters half as wide as the cell is high; the names may use 2808
    // pixels, and no line is made smaller than 50 to fit them.
    auto puolineliot = [](const QString &t, const QString &, int h, bool) { return int(t.size()) * h / 2; };
    auto rivit = [&](const QStringList &nimet) { return nimirivit(sivutarran_asettelu("1", nimet, Qt::white, puolineliot)); };
    auto x = [](int n) { return QString(n, u'x'); };
    auto y = [](int n) { return QString(n, u'y'); };
    const QString pisteet = QStringLiteral("\u2026");

    // One name: smaller to fit (42 x 133 / 2 = 2793), or cut short at 50 with
    // "…" after the longest start that fits (112 characters of 25).
    EXPECT_EQ(rivit({x(42)}), (std::vector<Rivi>{{x(42), 133, true, 225 - 66}}));
    EXPECT_EQ(rivit({x(130)}), (std::vector<Rivi>{{x(111) + pisteet, 50, false, 225 - 25}}));
    // A blank before the cut goes with it.
    EXPECT_EQ(rivit({x(110) + " " + y(30)}), (std::vector<Rivi>{{x(110) + pisteet, 50, false, 225 - 25}}));

    // Six names in pairs: each name of a pair loses its own parentheses, so
    // the second is not dropped with the first's year.
    const QStringList pari = {"Raiders of the Lost Ark (1981)", "Star Wars (1977)", "A", "B", "C", "D"};
    EXPECT_EQ(rivit(pari)[0], (Rivi{"Raiders of the Lost Ark, Star Wars", 143, true, 11}));
    // Two long names share the width, 54 characters and "…" each; a short
    // one keeps all of its name and the long one takes the rest.
    EXPECT_EQ(rivit({x(60), y(60), "A", "B", "C", "D"})[0],
              (Rivi{x(54) + pisteet + ", " + y(54) + pisteet, 50, false, 82 - 25}));
    EXPECT_EQ(rivit({"A", "B", "Up", y(120), "C", "D"})[1], (Rivi{"Up, " + y(107) + pisteet, 50, false, 154 + 71 - 25}));
    EXPECT_EQ(rivit({"A", "B", "C", "D", y(120), "Up"})[2], (Rivi{y(107) + pisteet + ", Up", 50, false, 297 + 71 - 25}));

    // Twelve lines stand lower than 50 already: a line too wide keeps the
    // common height and is cut short at it (160 characters of 17.5).
    QStringList kaksitoista = nimet(12);
    kaksitoista[5] = x(200);
    const auto r12 = rivit(kaksitoista);
    ASSERT_EQ(r12.size(), 12u);
    EXPECT_LT(r12[0].korkeus, 50);
    EXPECT_EQ(r12[5].korkeus, r12[0].korkeus);
    EXPECT_EQ(r12[5].teksti, x(159) + pisteet);
}

TEST(SideLabelLayout, TheIdStandsUpwardsFromItsFirstCharacter)
{
    struct Merkki {
        QString teksti;
        int korkeus;
        int y;
    };
    struct Case {
        const char *id;
        std::vector<Merkki> merkit;
    };
    const Case cases[] = {
        {"7", {{"7", 290, 74}}},
        {"12", {{"1", 290, 168}, {"2", 290, 13}}},
        {"123", {{"1", 210, 223}, {"2", 210, 107}, {"3", 210, -9}}},
        {"1234", {{"1", 180, 270}, {"2", 180, 177}, {"3", 180, 84}, {"4", 180, -9}}},
        {"12345", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const TSivutarra t = sivutarran_asettelu(QString::fromUtf8(c.id), {"Movie"}, Qt::black, neliot);
        std::vector<Merkki> merkit;
        for (const TTarranTeksti &x : t.tekstit) {
            if (x.kasvo != kPystyfontti)
                continue;
            EXPECT_EQ(x.paikka.x(), 120);
            EXPECT_FALSE(x.lihava);
            EXPECT_EQ(x.vari, QColor(Qt::black));
            merkit.push_back({x.teksti, x.korkeus, x.paikka.y()});
        }
        ASSERT_EQ(merkit.size(), c.merkit.size());
        for (size_t i = 0; i < merkit.size(); ++i) {
            EXPECT_EQ(merkit[i].teksti, c.merkit[i].teksti);
            EXPECT_EQ(merkit[i].korkeus, c.merkit[i].korkeus);
            EXPECT_EQ(merkit[i].y, c.merkit[i].y);
        }
        EXPECT_EQ(t.id_ei_mahdu, std::strlen(c.id) >= 5);
    }
    // A tape without cards gets its ID only.
    const TSivutarra tyhja = sivutarran_asettelu("42", {}, Qt::white, neliot);
    ASSERT_EQ(tyhja.tekstit.size(), 2);
    EXPECT_EQ(tyhja.tekstit[0].vari, QColor(Qt::white));
}

TEST(LabelRounding, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        qint64 a, b;
        int tulos;
    };
    const Case cases[] = {{777, 2, 388}, {777 * 3, 2, 1166}, {45, 2, 22}, {75, 2, 38}, {360, 7, 51}, {720, 7, 103},
                          {777, 3, 259}, {1554, 3, 518}, {5, 2, 2}, {7, 2, 4}, {360, 1, 360}};
    for (const Case &c : cases)
        EXPECT_EQ(pyorista_osamaara(c.a, c.b), c.tulos) << c.a << "/" << c.b;
}

class TopLabelLayout : public ::testing::Test {
protected:
    void TearDown() override { tyhjenna_lista(); }
    void kortti(const char *nimi, const char *nauha, const char *formaatti = "", const char *alkup = "")
    {
        auto k = std::make_unique<TKortti>();
        k->nimi = QString::fromUtf8(nimi);
        k->kasetilla = QString::fromUtf8(nauha);
        k->formaatti = QString::fromUtf8(formaatti);
        k->alkup_nimi = QString::fromUtf8(alkup);
        korttilista.add(std::move(k));
    }
};

TEST_F(TopLabelLayout, LinesTakeTheOriginalTitleAndTheFormatWhenAsked)
{
    tyhjenna_lista();
    kortti("Heat", "4", "LP", "");
    kortti("Other", "5", "SP");
    kortti("Alien", "4", "", "Alien: The Original");
    kortti("Coma", "4 ", "SP");
    struct Case {
        TPaallystarranValinnat valinnat;
        QStringList rivit;
    };
    const Case cases[] = {
        {{false, false, false}, {"Heat", "Alien"}},
        {{false, true, false}, {"Heat (lp)", "Alien ()"}},
        {{false, false, true}, {"Heat", "Alien (Alien: The Original)"}},
        {{true, true, true}, {"Heat (lp)", "Alien (Alien: The Original) ()"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paallystarran_rivit("4", c.valinnat), c.rivit);
}

TEST_F(TopLabelLayout, PlacesAndCommonHeight)
{
    auto puolet = [](const QString &t, const QString &, int h, bool) { return int(t.size()) * h / 2; };
    auto kirjaimet = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << QString(QChar(u'A' + i));
        return l;
    };
    struct Case {
        QStringList rivit;
        int korkeus;
        std::vector<int> y; // line centres
    };
    const Case cases[] = {
        // One to three short lines would be as high as the width allows and
        // overlap or leave the label: they share the text area from y 180 to 1080.
        {kirjaimet(1), 900, {630}},
        {kirjaimet(2), 450, {405, 855}},
        {kirjaimet(3), 300, {330, 630, 930}},
        // Four to seven lines fit at their capped heights and keep their places.
        {kirjaimet(4), 160, {334, 528, 723, 917}},
        {kirjaimet(5), 140, {330, 486, 641, 797, 952}},
        {kirjaimet(6), 120, {340, 469, 598, 728, 858, 987}},
        {kirjaimet(7), 90, {356, 467, 578, 689, 800, 911, 1022}},
        // From eight lines on the usual places run past the bottom: evenly spread.
        {kirjaimet(8), 90, {236, 349, 461, 574, 686, 799, 911, 1024}},
        {kirjaimet(11), 81, {221, 303, 385, 466, 548, 630, 712, 794, 875, 957, 1039}},
        // 30 characters fit at 112 (30 * 112 / 2 = 1680 <= 1683): all lines take it, in their places.
        {{"A", QString(30, u'x')}, 112, {458, 847}},
        // A line that long gets the height it fits at, however small.
        {{QString(2000, u'x')}, 1, {570}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rivit.size());
        int askelia = 0;
        const TPaallystarra t = paallystarran_asettelu(c.rivit, false, puolet, [&] { ++askelia; });
        EXPECT_EQ(t.korkeus, c.korkeus);
        EXPECT_EQ(askelia, int(c.rivit.size()) + 4);
        ASSERT_EQ(t.tekstit.size(), qsizetype(c.y.size()));
        for (size_t k = 0; k < c.y.size(); ++k) {
            EXPECT_EQ(t.tekstit[k].paikka, QPoint(67, c.y[k] - c.korkeus / 2));
            EXPECT_EQ(t.tekstit[k].korkeus, c.korkeus);
            EXPECT_TRUE(t.tekstit[k].lihava);
        }
    }
    // Centred lines stand on x = 909; "ABCD" alone would fit across at 841
    // (4 * 841 / 2 = 1682), two lines stand 450 high.
    const TPaallystarra keskella = paallystarran_asettelu({"ABCD", "AB"}, true, puolet);
    ASSERT_EQ(keskella.korkeus, 450);
    EXPECT_EQ(keskella.tekstit[0].paikka.x(), 909 - (4 * 450 / 2) / 2);
    EXPECT_EQ(keskella.tekstit[1].paikka.x(), 909 - (2 * 450 / 2) / 2);
}

TEST_F(TopLabelLayout, EveryLineBoxStaysInTheTextAreaWithoutOverlapping)
{
    // Real font widths, from one line to thirty, short and long names.
    for (int n = 1; n <= 30; ++n) {
        for (const QString &nimi : {QStringLiteral("Up"), QStringLiteral("The Good, the Bad and the Ugly (Il buono, il brutto, il cattivo)")}) {
            SCOPED_TRACE(testing::Message() << n << " x " << nimi.toStdString());
            const TPaallystarra t = paallystarran_asettelu(QStringList(n, nimi), true, tarran_tekstin_leveys);
            ASSERT_EQ(t.tekstit.size(), n);
            int edellinen_ala = 180;
            for (const TTarranTeksti &r : t.tekstit) {
                EXPECT_GE(r.paikka.y(), edellinen_ala);
                edellinen_ala = r.paikka.y() + r.korkeus;
                EXPECT_GE(r.paikka.x(), 67);
                EXPECT_LE(r.paikka.x() + tarran_tekstin_leveys(r.teksti, r.kasvo, r.korkeus, true), 1818 - 67);
            }
            EXPECT_LE(edellinen_ala, 1080);
        }
    }
}

TEST(TopLabelMeasure, FindsTheSameHeightAsSteppingDownOneByOne)
{
    for (const char *rivi : {"Heat", "The Good, the Bad and the Ugly", "Once Upon a Time in the West (Spaghetti Western)",
                             "A name so long that even the smallest height will never hold all of it on one top label at all"}) {
        SCOPED_TRACE(rivi);
        int h = 1365;
        while (tarran_tekstin_leveys(rivi, "Times new roman", h, true) > 1683 && h > 1)
            --h;
        EXPECT_EQ(paallystarran_rivin_korkeus(rivi, tarran_tekstin_leveys), h);
    }
}

TEST(LabelFonts, HeightsAreCellHeights)
{
    for (const char *kasvo : {"New Courier", "Times new roman"}) {
        for (int h : {50, 80, 97, 116, 145, 155, 1365}) {
            const QFontMetrics m(tarran_fontti(kasvo, h, true));
            EXPECT_NEAR(m.ascent() + m.descent(), h, 1) << kasvo << " " << h;
        }
    }
}

TEST(LabelFonts, TheVerticalFontTurnsItsCharactersAQuarterTurn)
{
    const int id = QFontDatabase::addApplicationFont(qlt::homePath("data/VERTFONT.TTF"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{kPystyfontti});
    ASSERT_TRUE(lisaa_pystyfontti());

    // "1" is wider than tall, and every digit keeps within its 93 px step at height 180.
    for (QChar c : QStringLiteral("0123456789")) {
        QImage kuva(400, 400, QImage::Format_RGB32);
        kuva.fill(Qt::white);
        const QFont f = tarran_fontti(kPystyfontti, 180, false);
        EXPECT_EQ(QFontInfo(f).family(), kPystyfontti);
        {
            QPainter p(&kuva);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(100, 100 + QFontMetrics(f).ascent(), QString(c));
        }
        QRect muste;
        for (int y = 0; y < kuva.height(); ++y)
            for (int x = 0; x < kuva.width(); ++x)
                if (qGray(kuva.pixel(x, y)) < 128)
                    muste |= QRect(x, y, 1, 1);
        ASSERT_FALSE(muste.isEmpty()) << QString(c).toStdString();
        EXPECT_LE(muste.height(), 93) << QString(c).toStdString();
        EXPECT_GE(muste.top(), 100) << "within its cell";
        EXPECT_LE(muste.bottom(), 100 + 180);
        if (c == u'1') {
            EXPECT_GT(muste.width(), muste.height());
        }
    }
}
