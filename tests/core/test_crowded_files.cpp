// Small files that hold very many of something: their reading costs memory
// and time in proportion to what they hold, a refused file leaves the open
// collection as it was, and an ordinary large collection still reads.
#include "collection_fixture.h"

#include "core/main_form_text.h"
#include "support/hostile_archives.h"
#include "support/resource_limits.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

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
// name of its own. Opening with the covers and merging each give the cards
// their own covers with their own bytes, as many as one read extracts from a
// file of that size; no twin can wait in the file for its card to need it,
// so the other cards are left without a cover and that is told once.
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
        const qsizetype eka = yhdista ? 4 : 3; // after the own card and the two plain ones
        ASSERT_EQ(korttilista.count(), eka + kKaksosia);
        QSet<QString> polut;
        int ilman = 0;
        for (int i = 0; i < kKaksosia; ++i) {
            const TKortti &k = korttilista[eka + i];
            ASSERT_EQ(k.nimi, QStringLiteral("Twin %1").arg(i));
            if (k.kansikuva.isEmpty()) {
                ++ilman;
                continue;
            }
            polut.insert(pienet_kirjaimet(k.kansikuva));
            ASSERT_EQ(lue(qlt::test::homeFile(QString(k.kansikuva).replace(u'\\', u'/'))), ("twin " + QByteArray::number(i)).leftJustified(64, '.'))
                << k.kansikuva.toStdString();
        }
        EXPECT_EQ(polut.size(), kKaksosia - ilman);
        EXPECT_GE(polut.size(), 1000);
        EXPECT_LT(polut.size(), 2000) << "one read extracts a thousand covers and one for each 2 KB of the file";
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
        kieli.lisaa_muuttuja(QStringLiteral("%count%"), QString::number(ilman));
        EXPECT_EQ(naytetyt(), std::vector<QString>{kieli.hae_muuttujin(QStringLiteral("Warning.IO.Read.CoversLeftOut"))});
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

// ---------------------------------------------------------------- thousands of covers

namespace {

// The address space a process maps at its peak so far (VmPeak), in bytes.
qint64 addressSpacePeak()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &rivi : f.readAll().split('\n'))
        if (rivi.startsWith("VmPeak:"))
            return rivi.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

qsizetype tiedostoja(const QString &kansio)
{
    return QDir(kansio).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
}

const char *const kTavat[] = {"open", "open without covers", "merge", "merge without covers", "shared database",
                              "update check"};

} // namespace

// The child's half of the test below: one way of reading one file, in a
// process of its own, its cost measured over every thread of the process.
TEST_F(Crowded, DISABLED_ReadsOneFileInAChildProcess)
{
    const QString fname = qEnvironmentVariable("QLT_LUKU_TIEDOSTO");
    const QString tapa = qEnvironmentVariable("QLT_LUKU_TAPA");
    const qsizetype kortteja = qEnvironmentVariable("QLT_LUKU_KORTTEJA").toLongLong();
    ASSERT_FALSE(fname.isEmpty());
    kirjoita(QStringLiteral("default.qlt"), "the user's collection");
    avaa_oma();
    const bool yhdista = tapa.startsWith(u"merge");
    asetukset_form().avaa_kannet_heti.set(!tapa.endsWith(u"without covers"));
    const auto ennen = qlt::test::programFolderPicture();
    const QString temp = qlt::test::homeFile(QStringLiteral("data/temp"));

    const qint64 muisti = qlt::test::addressSpaceInUse();
    const qint64 cpu = qlt::test::processCpuMs();
    TOmaList kokeilu;
    bool kelpasi = false;
    {
        const qlt::test::AddressSpaceLimit raja(kMuistia);
        if (tapa == u"shared database") {
            tietokanta.add(luo_nollakortti());
            lue_tiedosto(fname, false, true, tietokanta);
        } else if (tapa == u"update check") {
            kelpasi = lue_kokoelma_hiljaa(fname, kokeilu);
        } else {
            lue_tiedosto(fname, yhdista, false, korttilista);
        }
    }
    const qint64 kulunut = qlt::test::processCpuMs() - cpu;
    const qint64 huippu = addressSpacePeak() - muisti;
    const qsizetype purettu = tiedostoja(temp);
    std::printf("QLT_MITTAUS cpu_ms=%lld muisti_mt=%lld tiedostoja=%lld laatikoita=%zu\n", (long long)kulunut,
                (long long)(huippu >> 20), (long long)purettu, naytetyt().size());

    EXPECT_EQ(qlt::test::pictureChanges(ennen, qlt::test::programFolderPicture()).join(u' ').toStdString(), "");
    EXPECT_LE(naytetyt().size(), 1u);
    // A cover a kilobyte or two at the least, beyond a thousand.
    EXPECT_LE(purettu, 1000 + QFileInfo(fname).size() / 2048);
    if (tapa == u"update check") {
        EXPECT_TRUE(kelpasi);
        EXPECT_EQ(kokeilu.count(), 1 + kortteja);
        EXPECT_EQ(purettu, 0);
        return;
    }
    if (tapa == u"shared database") {
        EXPECT_EQ(tietokanta.count(), 1 + kortteja);
        EXPECT_EQ(purettu, 0) << "a name look-up needs no cover";
        EXPECT_EQ(korttilista.count(), 2);
        return;
    }
    ASSERT_EQ(korttilista.count(), (yhdista ? 2 : 1) + kortteja);
    EXPECT_EQ(korttilista[1].nimi, yhdista ? "Oma" : "Hostile one");
    if (tapa.endsWith(u"without covers") && !yhdista) {
        EXPECT_EQ(purettu, 0);
    }
    // An open collection keeps every cover path: what was not extracted
    // comes from its file when a card needs it.
    if (!yhdista && qEnvironmentVariableIsSet("QLT_LUKU_KANNET_ODOTTAVAT")) {
        EXPECT_TRUE(naytetyt().empty());
        const TKortti &viimeinen = korttilista[korttilista.count() - 1];
        EXPECT_FALSE(viimeinen.kansikuva.isEmpty()) << viimeinen.nimi.toStdString();
    }
}

// 98,000 cards that each name a cover member of their own in a file of
// 6.6 MB, and 16,384 cover names that want one file on a case-blind disk:
// every way of reading them stays within what any file of up to 10 MB may
// cost, shows at most one box and writes nothing but covers in data\temp, and
// loading the shared database extracts none.
TEST_F(Crowded, ThousandsOfCoverMembersCostNoMoreThanAnyFileOnEveryReadingPath)
{
    // Cards and whether the covers an open does not extract can wait in the
    // file: on a case-blind disk the twins' would take each other's places.
    const std::tuple<const char *, qsizetype, bool> tiedostot[] = {{"manycovers.qlt", 2 + 98'000, true},
                                                                   {"casetwins.qlt", 2 + (1 << 14), false}};
    for (const auto &[nimi, kortteja, odottavat] : tiedostot) {
        for (const char *tapa : kTavat) {
            SCOPED_TRACE(std::string(nimi) + ", " + tapa);
            QProcess lapsi;
            QProcessEnvironment ymparisto = QProcessEnvironment::systemEnvironment();
            ymparisto.insert(QStringLiteral("QLT_LUKU_TIEDOSTO"), qlt::test::hostileArchive(nimi));
            ymparisto.insert(QStringLiteral("QLT_LUKU_TAPA"), QString::fromLatin1(tapa));
            ymparisto.insert(QStringLiteral("QLT_LUKU_KORTTEJA"), QString::number(kortteja));
            if (odottavat)
                ymparisto.insert(QStringLiteral("QLT_LUKU_KANNET_ODOTTAVAT"), QStringLiteral("1"));
            lapsi.setProcessEnvironment(ymparisto);
            lapsi.setProcessChannelMode(QProcess::MergedChannels);
            lapsi.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=Crowded.DISABLED_ReadsOneFileInAChildProcess")});
            ASSERT_TRUE(lapsi.waitForFinished(240'000));
            const QString tuloste = QString::fromLocal8Bit(lapsi.readAll());
            EXPECT_EQ(lapsi.exitStatus(), QProcess::NormalExit) << tuloste.toStdString();
            EXPECT_EQ(lapsi.exitCode(), 0) << tuloste.toStdString();
            const auto mittaus = QRegularExpression(QStringLiteral("QLT_MITTAUS cpu_ms=(\\d+) muisti_mt=(-?\\d+)")).match(tuloste);
            ASSERT_TRUE(mittaus.hasMatch()) << tuloste.toStdString();
            std::printf("%s, %s: %s\n", nimi, tapa, qPrintable(mittaus.captured(0)));
            EXPECT_LE(mittaus.captured(1).toLongLong(), kCpuMs) << "ms of CPU over every thread";
            EXPECT_LE(mittaus.captured(2).toLongLong(), kMuistia >> 20) << "MB of address space";
        }
    }
}
