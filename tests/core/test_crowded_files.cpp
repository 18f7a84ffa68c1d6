// Small files that hold very many of something: their reading costs memory
// and time in proportion to what they hold, a refused file leaves the open
// collection as it was, and an ordinary large collection still reads.
#include "collection_fixture.h"

#include "core/main_form_text.h"
#include "support/hostile_archives.h"
#include "support/resource_limits.h"

using namespace collection_test;
using qlt::test::scripted;

namespace {

// What a file up to 10 MB may cost on any reading path.
constexpr qint64 kMuistia = qint64(600) << 20;
constexpr qint64 kCpuMs = 10'000;

class Crowded : public CollectionTest {
protected:
    void avaa_oma()
    {
        tyhjenna_lista();
        korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Oma");
        korttilista.muutettu = false;
        tietokanta_tiedosto = qlt::test::homeFile(QStringLiteral("default.qlt"));
        scripted().reset();
    }
    static QByteArray lue(const QString &polku)
    {
        QFile f(polku);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// 16,384 cover members named "ää…ä.jpg" in every mix of letter case: on the
// case-blind disk they all want one file, so every one but the first gets a
// name of its own. Opening with the covers and merging each give every card
// its own cover with its own bytes, at a cost that grows with the members.
TEST_F(Crowded, CoverNamesThatDifferOnlyInTheCaseOfNonAsciiLettersEachGetANewName)
{
    const QString fname = qlt::test::hostileArchive("casetwins.qlt");
    constexpr int kKaksosia = 1 << 14;
    for (const bool yhdista : {false, true}) {
        SCOPED_TRACE(yhdista ? "merge" : "open with covers");
        QDir(qlt::test::homeFile(QStringLiteral("data/temp"))).removeRecursively();
        QDir().mkpath(qlt::test::homeFile(QStringLiteral("data/temp")));
        avaa_oma();
        asetukset_form().avaa_kannet_heti.set(!yhdista);
        const qint64 alku = qlt::test::threadCpuMs();
        {
            const qlt::test::AddressSpaceLimit raja(kMuistia);
            lue_tiedosto(fname, yhdista, false, korttilista);
        }
        const qint64 kulunut = qlt::test::threadCpuMs() - alku;
        EXPECT_LT(kulunut, kCpuMs);
        EXPECT_TRUE(naytetyt().empty()) << (naytetyt().empty() ? std::string() : naytetyt()[0].toStdString());
        const qsizetype eka = yhdista ? 4 : 3; // after the own card and the two plain ones
        ASSERT_EQ(korttilista.count(), eka + kKaksosia);
        QSet<QString> polut;
        for (int i = 0; i < kKaksosia; ++i) {
            const TKortti &k = korttilista[eka + i];
            ASSERT_EQ(k.nimi, QStringLiteral("Twin %1").arg(i));
            polut.insert(pienet_kirjaimet(k.kansikuva));
            ASSERT_EQ(lue(qlt::test::homeFile(QString(k.kansikuva).replace(u'\\', u'/'))), ("twin " + QByteArray::number(i)).leftJustified(64, '.'))
                << k.kansikuva.toStdString();
        }
        EXPECT_EQ(polut.size(), kKaksosia);
    }
    asetukset_form().avaa_kannet_heti.set(false);
    QDir(qlt::test::homeFile(QStringLiteral("data/temp"))).removeRecursively();
    QDir().mkpath(qlt::test::homeFile(QStringLiteral("data/temp")));
}

// Records of the oldest card format that hold one "x" each: ten megabytes of
// them would take gigabytes as cards. The file is refused with the reader's
// message and the open collection stays open, while an ordinary old
// collection of 100,000 cards still opens.
TEST_F(Crowded, TheOldestFormatRefusesTinyRecordsAndKeepsTheOpenCollection)
{
    const QByteArray siemen = lue(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/oldformat/tinyrecords.dat"));
    ASSERT_FALSE(siemen.isEmpty());
    QByteArray kymmenen;
    while (kymmenen.size() + siemen.size() <= (10 << 20))
        kymmenen += siemen;
    const QString isompi = kirjoita(QStringLiteral("tinyrecords10.dat"), kymmenen);
    for (const QString &fname : {isompi, QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/oldformat/tinyrecords.dat")}) {
        SCOPED_TRACE(fname.toStdString());
        avaa_oma();
        korttilista.muutettu = true;
        const qint64 alku = qlt::test::threadCpuMs();
        {
            const qlt::test::AddressSpaceLimit raja(kMuistia);
            lue_tietueet(fname);
        }
        EXPECT_LT(qlt::test::threadCpuMs() - alku, kCpuMs);
        EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Oma");
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, qlt::test::homeFile(QStringLiteral("default.qlt")));
    }
    QFile::remove(qlt::test::homeFile(isompi));

    QByteArray tavallinen;
    constexpr int kKortteja = 100'000;
    for (int n = 1; n <= kKortteja; ++n) {
        const QByteArray s = QByteArray::number(n);
        tavallinen += "Elokuva " + s + "\r\nDraama\r\nUSA\r\n" + s + "\r\nStereo\r\nN\xe4yttelij\xe4 " + s
                      + "\r\nOhjaaja\r\nJuoni\r\n16:9\r\n0\r\n\r\nVHS\r\n120\r\n1990\r\nV\xe4ri\r\n3\r\nSkripti\xb6"
                      + s + "\r\n";
    }
    const QString vanha = kirjoita(QStringLiteral("vanha100k.dat"), tavallinen);
    avaa_oma();
    korttilista.muutettu = true;
    lue_tietueet(vanha);
    EXPECT_TRUE(naytetyt().empty());
    ASSERT_EQ(korttilista.count(), kKortteja + 1);
    EXPECT_EQ(korttilista[kKortteja].nimi, "Elokuva 100000");
    EXPECT_EQ(korttilista[kKortteja].lisatieto[0], "100000");
    EXPECT_TRUE(korttilista[1].sijainti.isEmpty());
    EXPECT_FALSE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, vanha);
    QFile::remove(qlt::test::homeFile(vanha));
}
