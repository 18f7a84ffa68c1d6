// Whatever collection the program lets a person build by opening, merging or
// typing, it writes into a file that it opens again; what it would not open
// again it neither builds nor writes.
#include "collection_fixture.h"

#include "core/ZLIBArchive.h"
#include "support/resource_limits.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace collection_test;

namespace {

constexpr qint64 kTekstiEnintaan = qint64(256) << 20;

class ReadsBack : public CollectionTest {
protected:
    static QString koti(const QString &nimi) { return qlt::test::homeFile(nimi); }

    // The open collection: one card, saved in oma.qlt.
    void avaa_oma()
    {
        tyhjenna_lista();
        korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Oma");
        tallenna_tiedosto(koti(QStringLiteral("oma.qlt")), korttilista, false);
        ASSERT_FALSE(korttilista.muutettu);
        qlt::test::scripted().reset();
    }
};

// The reader's bound counts what the writer would make of each card without
// writing it; the count must be the block itself, or a file the program
// writes could be refused when it is read back.
TEST_F(ReadsBack, TheCountOfACardsBlockIsTheBlockTheWriterWrites)
{
    TOmaList tyhja;
    tyhja.add(luo_nollakortti());
    const qsizetype otsake_koko = kokoelman_teksti(tyhja).size();

    const std::pair<const char *, std::function<void(TKortti &)>> tapaukset[] = {
        {"an empty card", [](TKortti &) {}},
        {"line breaks in a value", [](TKortti &k) { k.nimi = QStringLiteral("a\r\nb\rc\nd"); }},
        {"a value that is the end marker", [](TKortti &k) { k.juoni = QStringLiteral("## Seuraava kortti"); }},
        {"a value that becomes the end marker", [](TKortti &k) { k.juoni = QStringLiteral("##\rSeuraava\nkortti"); }},
        {"a value of the marker's length", [](TKortti &k) { k.juoni = QStringLiteral("## Seuraava korttX"); }},
        {"characters code page 1252 lacks",
         [](TKortti &k) { k.nimi = QString::fromUtf8("\xe2\x82\xac \xc4\x8c \xf0\x9f\x8e\xac \xe6\x98\xa0\xe7\x94\xbb"); }},
        {"a loan history to quote",
         [](TKortti &k) { k.lainahistoria = {QStringLiteral("Ann, 1.2.2026"), QString(), QStringLiteral("\"Bo\"")}; }},
        {"numbers, booleans and additional fields",
         [](TKortti &k) {
             k.muistionakyma = -12;
             k.extrat.fill(true);
             k.hae_kansi = true;
             k.lisatieto[3] = QStringLiteral("x");
             k.lisatieto_nimi[5] = QStringLiteral("Label");
         }},
    };
    for (const auto &[nimi, muuta] : tapaukset) {
        SCOPED_TRACE(nimi);
        TKortti k;
        muuta(k);
        EXPECT_EQ(kirjoitetun_kortin_koko(k), korttiteksti(k).size() - otsake_koko);
    }
}

// A plain collection text just under the reader's cap: cards of one long
// plot (the same on every card, so the reader holds it once) whose other
// lines end at a lone CR and whose booleans and script label are empty.
// Written back, every line ends at CR LF and those lines say FALSE and the
// script label, and the text grows past the cap.
TEST_F(ReadsBack, AnOpenWhoseWrittenTextWouldPassTheCapIsRefusedAndTheOpenCollectionStays)
{
    const QByteArray juoni(16000, 'x');
    QByteArray kortti = "Big\r" + QByteArray(6, '\r') + juoni + '\r' + QByteArray(48, '\r') + "## Seuraava kortti\r";
    const QByteArray alku = otsake();
    const qint64 kortteja = (kTekstiEnintaan - alku.size() - (64 << 10)) / kortti.size();
    {
        QFile f(koti(QStringLiteral("iso.qlt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(alku);
        for (qint64 i = 0; i < kortteja; ++i)
            ASSERT_EQ(f.write(kortti), kortti.size());
        f.flush();
        ASSERT_LT(f.size(), kTekstiEnintaan);
    }
    // The text as the program would write those cards.
    TKortti luettu;
    luettu.nimi = QStringLiteral("Big");
    luettu.juoni = QString::fromLatin1(juoni);
    luettu.lisatieto_nimi[0] = teksti("Main.Script");
    luettu.hae_kansi = false;
    ASSERT_GT(kortteja * (korttiteksti(luettu).size() - kokoelman_teksti(TOmaList{}).size()), kTekstiEnintaan);

    for (const bool yhdista : {false, true}) {
        SCOPED_TRACE(yhdista ? "merge" : "open");
        avaa_oma();
        const qint64 cpu = qlt::test::threadCpuMs();
        lue_tiedosto(koti(QStringLiteral("iso.qlt")), yhdista, false, korttilista);
        EXPECT_LT(qlt::test::threadCpuMs() - cpu, 20000);
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), koti(QStringLiteral("iso.qlt")));
        EXPECT_EQ(naytetyt(), std::vector<QString>{kieli.hae_muuttujin(
                                  yhdista ? QStringLiteral("Error.IO.Read.TooLargeToMerge") : QStringLiteral("Error.IO.Read.TooLarge"))});
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Oma");
        EXPECT_FALSE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, koti(QStringLiteral("oma.qlt")));
        EXPECT_FALSE(QFile::exists(koti(QStringLiteral("avattu.$$$"))));
    }
    QFile::remove(koti(QStringLiteral("iso.qlt")));
}

// Cards built in memory whose loan histories cost far more than their text:
// no reader takes such a file. The save refuses to replace the file with it
// and says why; the old file and the modified flag stay.
TEST_F(ReadsBack, ASaveWhoseFileWouldNotOpenAgainKeepsTheOldFile)
{
    for (const bool paivitys : {false, true}) {
        SCOPED_TRACE(paivitys ? "update" : "full");
        avaa_oma();
        const QByteArray ennen = qlt::test::readHomeFile(QStringLiteral("oma.qlt"));
        QStringList historia;
        for (int i = 0; i < 32768; ++i)
            historia << QStringLiteral("a");
        for (int i = 0; i < 40; ++i) {
            TKortti &k = korttilista.add(std::make_unique<TKortti>());
            k.nimi = QStringLiteral("Lender %1").arg(i);
            k.lainahistoria = historia;
        }
        korttilista.muutettu = true;
        tallenna_tiedosto(koti(QStringLiteral("oma.qlt")), korttilista, paivitys);

        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), koti(QStringLiteral("oma.qlt")));
        EXPECT_EQ(naytetyt(), std::vector<QString>{kieli.hae_muuttujin(QStringLiteral("Error.IO.Write.ReadBack"))});
        EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("oma.qlt")), ennen);
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(QDir(qlt::test::home()).entryList({QStringLiteral("ZLB*"), QStringLiteral("*.uusi$$$")}, QDir::Files),
                  QStringList{});
        TOmaList takaisin;
        EXPECT_TRUE(lue_kokoelma_hiljaa(koti(QStringLiteral("oma.qlt")), takaisin));
    }
}

// 255,000 cards of one letter fit in a JSON file and in a collection: the
// pack tool writes them into a file of a few hundred kilobytes, which the
// reader of the dump tool and of an open takes whole.
TEST_F(ReadsBack, ThePackToolsFileOfAQuarterMillionCardsReadsWhole)
{
    constexpr int kKortteja = 255000;
    QTemporaryDir kansio;
    ASSERT_TRUE(kansio.isValid());
    QByteArray json = "{\"version\":\"1.38\",\"cards\":[";
    for (int i = 0; i < kKortteja; ++i)
        json += i ? ",{\"nimi\":\"a\"}" : "{\"nimi\":\"a\"}";
    json += "]}";
    QFile f(kansio.filePath(QStringLiteral("kortit.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    f.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLOTHEQUE_HOME"), qlt::test::home());
    p.setProcessEnvironment(env);
    const QString uusi = kansio.filePath(QStringLiteral("neljannesmiljoona.qlt"));
    p.start(QStringLiteral(QLT_STAGE_DIR "/../bin/qltpack"), {f.fileName(), uusi});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_LT(QFileInfo(uusi).size(), 1 << 20);

    TOmaList takaisin;
    ASSERT_TRUE(lue_kokoelma_hiljaa(uusi, takaisin));
    ASSERT_EQ(takaisin.count(), kKortteja + 1);
    EXPECT_EQ(takaisin[kKortteja].nimi, "a");
    lue_tiedosto(uusi, false, false, korttilista);
    EXPECT_EQ(naytetyt(), std::vector<QString>{});
    EXPECT_EQ(korttilista.count(), kKortteja + 1);
    tyhjenna_lista();
}

// 400,000 cards of one letter cost more than the reader lets a file of ten
// megabytes cost, and their text deflates into a fraction of a megabyte: a
// full save and an update save each make the file as big as those cards need,
// and the collection opens again whole.
TEST_F(ReadsBack, CardsThatCostMoreThanASmallFileMayAreWrittenIntoAFileThatOpens)
{
    constexpr int kKortteja = 400000;
    const QString polku = koti(QStringLiteral("tiivis.qlt"));
    tyhjenna_lista();
    for (int i = 0; i < kKortteja; ++i)
        korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("a");
    for (const bool paivitys : {false, true}) {
        SCOPED_TRACE(paivitys ? "update" : "full");
        if (paivitys)
            korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("b");
        const qsizetype kortteja = korttilista.count();
        korttilista.muutettu = true;
        tallenna_tiedosto(polku, korttilista, paivitys);
        EXPECT_EQ(naytetyt(), std::vector<QString>{});
        ASSERT_FALSE(korttilista.muutettu);
        EXPECT_GT(QFileInfo(polku).size(), 10'000'000);

        tyhjenna_lista();
        lue_tiedosto(polku, false, false, korttilista);
        EXPECT_EQ(naytetyt(), std::vector<QString>{});
        ASSERT_EQ(korttilista.count(), kortteja);
        EXPECT_EQ(korttilista[kortteja - 1].nimi, paivitys ? "b" : "a");
        EXPECT_EQ(tietokanta_tiedosto, polku);
    }
    tyhjenna_lista();
    QFile::remove(polku);
}

} // namespace
