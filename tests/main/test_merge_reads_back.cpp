// A stranger's collection merged into the user's own through the File menu,
// then Ctrl+S: the user's file opens again with every card.
#include "program_fixture.h"

#include "core/ZLIBArchive.h"
#include "support/shown_texts.h"

#include <QAction>
#include <QMenu>
#include <QRandomGenerator>

using namespace qlt::test;

namespace {

constexpr int kVieraita = 255000;

// The stranger's file: a quarter of a million cards of one letter, each block
// of empty CR LF lines, and before them a megabyte and a half of noise on a
// line the reader passes over, so that the file is as large as the reader
// asks for such a text.
void vieras_kokoelma(const QString &polku)
{
    QByteArray teksti = "Tietokanta tallennettu ohjelman versiolla=1.38\r\nKortteja=0\r\nRiveja=53\r\n"
                        "## Tietokanta alkaa t\xe4st\xe4\r\n";
    QByteArray kohina(1536 * 1024, Qt::Uninitialized);
    QRandomGenerator siemen(1234);
    siemen.fillRange(reinterpret_cast<quint32 *>(kohina.data()), kohina.size() / 4);
    const QByteArray tyhjat = QByteArray("\r\n").repeated(55);
    teksti += "a\r\n" + tyhjat + kohina.toHex() + "\r\n## Seuraava kortti\r\n";
    const QByteArray kortti = "a\r\n" + tyhjat + "## Seuraava kortti\r\n";
    teksti += kortti.repeated(kVieraita - 1);
    QTemporaryDir tyo;
    ASSERT_TRUE(tyo.isValid());
    QFile f(tyo.filePath(QStringLiteral("avattu.$$$")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(teksti), teksti.size());
    f.close();
    TZLBArchive zip;
    zip.CompressionLevel = fcMaximum;
    zip.CreateArchive(polku);
    QStringList jasenet{f.fileName()};
    ASSERT_TRUE(zip.AddFiles(jasenet));
    zip.CloseArchive();
}

class MergeReadsBack : public ProgramTest {};

TEST_F(MergeReadsBack, AMergedQuarterMillionCardsSaveIntoAFileThatOpensAgain)
{
    kaynnista([](TOmaList &l) {
        for (int i = 1; i <= 12; ++i)
            kortti(l, QStringLiteral("Movie %1").arg(i));
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString vieras = homeFile(QStringLiteral("stranger.qlt"));
    ASSERT_NO_FATAL_FAILURE(vieras_kokoelma(vieras));
    ASSERT_GT(QFileInfo(vieras).size(), 1 << 20);

    scripted().answerFile(vieras);
    ASSERT_NO_FATAL_FAILURE(valikosta(Qt::Key_F, "MergeDatabase"));
    ASSERT_EQ(korttilista.count(), 1 + 12 + kVieraita);
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(viestit({Shown::Message, Shown::Plain}), QStringList{});

    tallenna();
    EXPECT_EQ(viestit({Shown::Message, Shown::Plain}), QStringList{});
    EXPECT_FALSE(korttilista.muutettu);
    const QString oma = homeFile(QString::fromLatin1(kKokoelma));
    EXPECT_LT(QFileInfo(oma).size(), 1 << 20) << "the written text deflates far below the stranger's file";

    // Read back as the next start reads it, and as the silent check does.
    TOmaList takaisin;
    ASSERT_TRUE(lue_kokoelma_hiljaa(oma, takaisin));
    EXPECT_EQ(takaisin.count(), 1 + 12 + kVieraita);
    kaynnista_uudelleen();
    EXPECT_EQ(viestit({Shown::Message, Shown::Plain}), QStringList{});
    EXPECT_EQ(tietokanta_tiedosto, oma);
    ASSERT_EQ(korttilista.count(), 1 + 12 + kVieraita);
    EXPECT_NE(nimella(korttilista, QStringLiteral("Movie 12")), nullptr);
    QFile::remove(vieras);
}

} // namespace
