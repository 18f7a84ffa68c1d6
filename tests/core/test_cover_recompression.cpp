// Re-compressing the covers of a collection runs beside the busy window: the
// caller's events go on while a picture is decoded, halved and encoded, and a
// picture whose scans cost more than any real one is left as it is.
#include "collection_fixture.h"

#include "support/scan_bomb.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

using namespace collection_test;

namespace {

class CoverRecompression : public CollectionTest {
protected:
    // Re-compresses the one cover and counts the calls of the event hook.
    int tapahtumakierroksia(const QByteArray &kansi)
    {
        tyhjenna_lista();
        kirjoita(QStringLiteral("data/temp/kansi.jpg"), kansi);
        korttilista.add(std::make_unique<TKortti>()).kansikuva = QStringLiteral("data\\temp\\kansi.jpg");
        int kierroksia = 0;
        tiedostohookit().kasittele_viestit = [&] { ++kierroksia; };
        kannet2jpg(10, true);
        tiedostohookit().kasittele_viestit = nullptr;
        return kierroksia;
    }
};

// Noise at the best quality, which no encoder makes small or fast.
QByteArray kohinakuva(int leveys, int korkeus)
{
    QImage kuva(leveys, korkeus, QImage::Format_RGB888);
    auto *satunnainen = QRandomGenerator::global();
    for (int y = 0; y < korkeus; ++y)
        for (uchar *p = kuva.scanLine(y), *loppu = p + leveys * 3; p < loppu; ++p)
            *p = uchar(satunnainen->bounded(256));
    QByteArray tavut;
    QBuffer puskuri(&tavut);
    puskuri.open(QIODevice::WriteOnly);
    QImageWriter kirjoittaja(&puskuri, "jpg");
    kirjoittaja.setQuality(100);
    EXPECT_TRUE(kirjoittaja.write(kuva));
    return tavut;
}

} // namespace

TEST_F(CoverRecompression, TheCallersEventsRunWhileALargeCoverIsReworked)
{
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        GTEST_SKIP() << "no JPEG writer for the fixtures";
    const int pieni = tapahtumakierroksia(kohinakuva(40, 60));
    // Decoding, halving and encoding two million pixels of noise take far
    // longer than the few milliseconds between two turns of the event loop.
    const QByteArray suuri = kohinakuva(1200, 1800);
    EXPECT_GE(tapahtumakierroksia(suuri), pieni + 3);
    EXPECT_LT(QFileInfo(qlt::test::homeFile(QStringLiteral("data/temp/kansi.jpg"))).size(), suuri.size() / 4)
        << "the large cover was re-compressed";
}

TEST_F(CoverRecompression, AScanBombCoverIsLeftAsItIs)
{
    const QByteArray pommi = qlt::test::scanBomb(1500);
    tapahtumakierroksia(pommi);
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/kansi.jpg")), pommi);
    EXPECT_EQ(korttilista[1].kansikuva, QStringLiteral("data\\temp\\kansi.jpg"));
    EXPECT_TRUE(naytetyt().empty());
}
