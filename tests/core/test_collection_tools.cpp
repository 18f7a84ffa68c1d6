// The headless dump and pack tools over the production reader and writer.
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one tool run. koodi starts at -1, so a run that times out, where aja returns {}, reads
// as a failure with empty output.
struct Ajo {
    int koodi = -1;
    QByteArray ulos;
    QByteArray virheet;
};

// Runs a tool from the bin folder beside the stage folder and collects its exit code, stdout and
// stderr. QUILLOTHEQUE_HOME is set to the test home so the tool sees the same files as the test.
Ajo aja(const QString &tyokalu, const QStringList &argumentit)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLOTHEQUE_HOME"), qlt::test::home());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QLT_STAGE_DIR "/../bin/") + tyokalu, argumentit);
    // Waits at most 30 seconds. On a timeout the default Ajo comes back, so koodi is -1 and both
    // outputs are empty.
    if (!p.waitForFinished(30000))
        return {};
    // A run that does not exit normally is given -1 so that it can never pass a check for exit
    // code 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

TEST(CollectionTools, DumpAndPackRoundTrip)
{
    kieli.nollaa();
    kieli.lataa(qlt::test::homeFile(QStringLiteral("data/lang/English.lang")));
    const Ajo dump = aja(QStringLiteral("qltdump"), {qlt::test::homeFile(QStringLiteral("example.qlt"))});
    ASSERT_EQ(dump.koodi, 0) << dump.virheet.toStdString();
    // A successful dump also writes nothing to stderr apart from whitespace.
    EXPECT_TRUE(dump.virheet.trimmed().isEmpty()) << dump.virheet.toStdString();
    const QJsonObject juuri = QJsonDocument::fromJson(dump.ulos).object();
    EXPECT_EQ(juuri.value("version").toString(), "1.38");
    const QJsonArray kortit = juuri.value("cards").toArray();
    ASSERT_EQ(kortit.size(), 12);
    const QJsonObject eka = kortit[0].toObject();
    EXPECT_EQ(eka.value("nimi").toString(), "Alien");
    EXPECT_EQ(eka.value("extrat").toArray().size(), 9);
    EXPECT_TRUE(eka.value("extrat").toArray()[0].isBool());
    EXPECT_TRUE(eka.value("lainahistoria").isArray());
    // Comparing with QJsonValue(false) rather than calling toBool makes a missing key fail the
    // check instead of reading as false.
    EXPECT_EQ(eka.value("hae_kansi"), QJsonValue(false));

    // Packing the dump again, with its covers beside it, gives the same cards.
    QTemporaryDir kansio;
    ASSERT_TRUE(kansio.isValid());
    // The first dump is saved beside the covers as the JSON input for qltpack.
    QFile json(kansio.filePath("kortit.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(dump.ulos);
    json.close();
    // The covers, as the program extracts them.
    tyhjenna_lista();
    lue_tiedosto(QStringLiteral("example.qlt"), false, false, korttilista);
    pura_kaikki_kannet(false);
    for (const QJsonValue &k : kortit) {
        // Cover paths in the dump may use backslashes. They become slashes so that QDir and QFile
        // resolve them under the temporary folder.
        const QString kansi = k.toObject().value("kansikuva").toString().replace(u'\\', u'/');
        // The cover's subfolder is created first, because QFile::copy does not create folders.
        QDir().mkpath(QFileInfo(kansio.filePath(kansi)).absolutePath());
        ASSERT_TRUE(QFile::copy(qlt::test::homeFile(kansi), kansio.filePath(kansi))) << kansi.toStdString();
    }
    const Ajo pack = aja(QStringLiteral("qltpack"), {json.fileName(), kansio.filePath("uusi.qlt")});
    ASSERT_EQ(pack.koodi, 0) << pack.virheet.toStdString();
    const Ajo toinen = aja(QStringLiteral("qltdump"), {kansio.filePath("uusi.qlt")});
    ASSERT_EQ(toinen.koodi, 0);
    // The whole second dump must equal the first, so packing and dumping again loses no field of
    // any card.
    EXPECT_EQ(QJsonDocument::fromJson(toinen.ulos), QJsonDocument::fromJson(dump.ulos));
}

TEST(CollectionTools, FailuresExitNonZeroWithTheMessagesOnStderr)
{
    const Ajo puuttuu = aja(QStringLiteral("qltdump"), {qlt::test::homeFile(QStringLiteral("ei_ole.qlt"))});
    EXPECT_NE(puuttuu.koodi, 0);
    // A missing input file gives a non-zero exit and a stderr message containing "does not exist".
    EXPECT_TRUE(puuttuu.virheet.contains("does not exist")) << puuttuu.virheet.toStdString();

    // Eighty 'x' bytes are not a collection. The failure must be reported on exactly one stderr
    // line.
    qlt::test::writeHomeFile(QStringLiteral("rikki.qlt"), QByteArray(80, 'x'));
    const Ajo rikki = aja(QStringLiteral("qltdump"), {qlt::test::homeFile(QStringLiteral("rikki.qlt"))});
    EXPECT_NE(rikki.koodi, 0);
    EXPECT_EQ(rikki.virheet.count('\n'), 1) << rikki.virheet.toStdString();

    // qltpack is given the broken file as its JSON input. It must fail without creating the output
    // file.
    const Ajo huono = aja(QStringLiteral("qltpack"), {qlt::test::homeFile(QStringLiteral("rikki.qlt")), qlt::test::homeFile(QStringLiteral("x.qlt"))});
    EXPECT_NE(huono.koodi, 0);
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("x.qlt"))));
}
