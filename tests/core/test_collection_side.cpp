// The routines around the collection files: the movie list, the oldest card
// format, small parsers, the cover folder and the re-compression of covers.
#include "collection_fixture.h"

#include "core/debugger.h"
#include "core/main_form_text.h"
#include "platform/delphi.h"
#include "platform/io_error.h"
#include "support/every_cover_name.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>

#include <algorithm>

using namespace collection_test;
using qlt::test::scripted;

namespace {

class Side : public CollectionTest {};

// Builds one record of the oldest card format: seventeen values in a fixed order, the location
// tenth and the script field last. OldestCardFiles below expects a location of "0" to read back
// empty and a script field holding ¶ to split into label and value.
QByteArray tietue(const QByteArray &nimi, const QByteArray &sijainti, const QByteArray &skripti)
{
    // The values are CP1252 bytes, as in such files ("V\xe4ri" reads back as "Väri"). By position,
    // the sixth reads as paanayttelijat, the eleventh as lainassa, the fifteenth as varit and the
    // sixteenth as arvosana.
    QList<QByteArray> r{nimi, "Draama", "USA", "1", "Stereo", "A, B", "Ohjaaja", "Juoni", "4:3", sijainti,
                        "Matti", "VHS", "120", "1990", "V\xe4ri", "3", skripti};
    // The join puts CR LF between values and the appended one ends the last, so records can be
    // concatenated directly and the file stays one run of lines.
    return r.join("\r\n") + "\r\n";
}

// A GIF without compression: 9-bit codes, a clear code before the table would grow.
QByteArray pakkaamaton_gif(const QImage &kuva)
{
    // One byte per pixel, so each pixel's gray level is directly its index in the 256-entry gray
    // palette written below.
    const QImage k = kuva.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out("GIF89a");
    // GIF stores 16-bit fields little-endian: low byte first.
    auto u16 = [&](int v) {
        out += char(v & 0xff);
        out += char((v >> 8) & 0xff);
    };
    u16(k.width());
    u16(k.height());
    // 0xF7 declares a global color table of 2^(7+1) = 256 entries with 8-bit color resolution; the
    // two zeros are the background index and the aspect ratio.
    out += char(0xF7);
    out += char(0);
    out += char(0);
    // Entry i is (i, i, i), 768 bytes in all, matching the grayscale indices.
    for (int i = 0; i < 256; ++i)
        out += QByteArray(3, char(i));
    // The image descriptor covers the whole screen from (0, 0); its packed byte of 0 means no
    // local table and no interlace.
    out += ',';
    u16(0);
    u16(0);
    u16(k.width());
    u16(k.height());
    out += char(0);
    // An LZW minimum code size of 8 makes 256 the clear code and 257 the end code, and codes start
    // 9 bits wide.
    out += char(8);
    QByteArray koodit;
    quint32 puskuri = 0;
    int bitit = 0;
    // Codes are packed least significant bit first, as GIF requires; whole bytes leave the buffer
    // at once, so fewer than 8 bits stay pending between calls.
    auto koodi = [&](int c) {
        puskuri |= quint32(c) << bitit;
        bitit += 9;
        while (bitit >= 8) {
            koodit += char(puskuri & 0xff);
            puskuri >>= 8;
            bitit -= 8;
        }
    };
    // sarja counts literals since the last clear code. The decoder adds a table entry for each
    // code, so re-clearing every 254 pixels keeps new entries below 512 and the width at 9 bits. A
    // 120 x 160 image of 19200 pixels gets 75 clears after the first.
    int sarja = 0;
    koodi(256);
    for (int y = 0; y < k.height(); ++y)
        for (int x = 0; x < k.width(); ++x) {
            koodi(k.constScanLine(y)[x]);
            if (++sarja == 254) {
                koodi(256);
                sarja = 0;
            }
        }
    koodi(257);
    // Flushes the last partial byte after the end code; its unused high bits are zero.
    if (bitit)
        koodit += char(puskuri & 0xff);
    // The code stream goes out in sub-blocks of at most 255 bytes, each preceded by its length;
    // the zero byte after the loop ends the image data and ';' ends the file.
    for (qsizetype i = 0; i < koodit.size(); i += 255) {
        const QByteArray pala = koodit.mid(i, 255);
        out += char(pala.size());
        out += pala;
    }
    out += char(0);
    out += ';';
    return out;
}

// A smooth gradient: red rises across x, green down y, blue stays 128. Since x < w, x * 255 / w
// stays below 255.
QImage liukuvari(int w, int h)
{
    QImage kuva(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            kuva.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return kuva;
}

// A fixed-seed linear congruential generator, so the noise is the same on every run. Each channel
// comes from a different byte of the state. The test expects such a cover, saved at low quality,
// to be left as it was.
QImage kohina(int w, int h)
{
    QImage kuva(w, h, QImage::Format_RGB32);
    quint32 s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            kuva.setPixel(x, y, qRgb(int(s >> 24), int(s >> 16) & 0xff, int(s >> 8) & 0xff));
        }
    return kuva;
}

// Encodes into memory at the given quality. A failed write is flagged by the expectation, but the
// function still returns whatever bytes were written.
QByteArray jpeg(const QImage &kuva, int laatu)
{
    QByteArray tavut;
    QBuffer b(&tavut);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, "jpg");
    w.setQuality(laatu);
    EXPECT_TRUE(w.write(kuva));
    return tavut;
}

// Reads the dimensions from the file's content rather than its extension, so a ".JPG" name or a
// GIF renamed to JPEG still reports its size.
QSize koko(const QString &rel)
{
    QImageReader r(qlt::test::homeFile(rel));
    r.setDecideFormatFromContent(true);
    return r.size();
}

} // namespace

// eroita_arvo returns everything after the first '=': "a=b=c" gives "b=c", and a string without
// '=' gives an empty value.
TEST_F(Side, SmallParsers)
{
    const struct {
        QString jono;
        QString arvo;
    } arvot[] = {
        {"Kortteja=12", "12"}, {"a=b=c", "b=c"}, {"", ""}, {"ei yhtaan", ""}, {"loppuu=", ""}, {"=x", "x"},
    };
    for (const auto &c : arvot)
        EXPECT_EQ(eroita_arvo(c.jono), c.arvo) << c.jono.toStdString();

    const struct {
        QString teksti;
        double luku;
    } luvut[] = {
        {"1.38", 1.38}, {"1,38", 1.38}, {" 2 ", 2.0}, {"-0,5", -0.5}, {"", 0.0},
    };
    // mkStr2Float must accept both '.' and ',' as the decimal mark whatever the default locale is,
    // so each case runs under Finnish and under English.
    for (const QLocale &locale : {QLocale(QLocale::Finnish), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        for (const auto &c : luvut)
            EXPECT_DOUBLE_EQ(mkStr2Float(c.teksti), c.luku) << c.teksti.toStdString();
    }
    // Restores the C locale so later tests do not inherit the last default set here.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(naytetyt().empty());
    // "1,2,3" fails both conversion attempts: the result is 0 and exactly one message is shown.
    EXPECT_EQ(mkStr2Float("1,2,3"), 0.0);
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Virhe: Molemmat muunnosyritykset (mkStr2Float) EPÄONNISTUIVAT, str1=1.2.3"});

    // The split is at the last ¶: "a¶b¶c" gives "a¶b" and "c". Without the mark, the part before
    // is empty and the whole string is the part after.
    const struct {
        QString s, ennen, jalkeen;
    } kappaleet[] = {
        {"Käsikirjoitus¶Joku", "Käsikirjoitus", "Joku"},
        {"a¶b¶c", "a¶b", "c"},
        {"ei merkkiä", "", "ei merkkiä"},
        {"¶", "", ""},
    };
    for (const auto &c : kappaleet) {
        EXPECT_EQ(ennen_kappalemerkkia(c.s), c.ennen);
        EXPECT_EQ(kappalemerkin_jalkeen(c.s), c.jalkeen);
    }

    kirjoita(QStringLiteral("koko.bin"), QByteArray(1234, 'x'));
    EXPECT_EQ(tiedoston_koko(QStringLiteral("koko.bin")), 1234);
    // A missing file counts as size 0, not as an error.
    EXPECT_EQ(tiedoston_koko(QStringLiteral("ei_ole.bin")), 0);
}

TEST_F(Side, OldestCardFiles)
{
    // Two full records, then a truncated third with only a name and a category and no final break.
    const QString nimi = kirjoita(QStringLiteral("vanha.dat"), tietue("Eka", "0", "K\xe4sikirjoitus\xb6Joku") + tietue("Toka", "Hylly 2", "ei merkki\xe4")
                                                                 + "Vajaa\r\nDraama");
    // A card already in the list, plus the modified flag, shows that reading replaces the list and
    // clears the flag.
    korttilista.add(taysi_kortti(9));
    korttilista.muutettu = true;
    int listat = 0;
    // Counts how many times the list view is rebuilt; one read must rebuild it once.
    tiedostohookit().tee_lista = [&] { ++listat; };
    lue_tietueet(nimi);

    // Four cards: index 0 plus the three records read, the truncated one keeping only its name and
    // category.
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_FALSE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, nimi);
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(listat, 1);
    const TKortti &eka = korttilista[1];
    EXPECT_EQ(eka.nimi, "Eka");
    EXPECT_EQ(eka.paanayttelijat, "A, B");
    EXPECT_EQ(eka.sijainti, "");
    EXPECT_EQ(eka.lainassa, "Matti");
    EXPECT_EQ(eka.varit, "Väri");
    EXPECT_EQ(eka.arvosana, "3");
    EXPECT_EQ(eka.lisatieto_nimi[0], "Käsikirjoitus");
    EXPECT_EQ(eka.lisatieto[0], "Joku");
    EXPECT_EQ(korttilista[2].sijainti, "Hylly 2");
    EXPECT_EQ(korttilista[2].lisatieto_nimi[0], "");
    EXPECT_EQ(korttilista[2].lisatieto[0], "ei merkkiä");
    EXPECT_EQ(korttilista[3].nimi, "Vajaa");
    EXPECT_EQ(korttilista[3].luokitus, "Draama");
    EXPECT_EQ(korttilista[3].maa, "");
    EXPECT_TRUE(naytetyt().empty());

    // Missing, unnamed and short files.
    lue_tietueet(QString());
    lue_tietueet(QStringLiteral("puuttuu.dat"));
    EXPECT_EQ(naytetyt(),
              (std::vector<QString>{"Virhe! Funktio lue_tietueet ei saanut tiedostoparametriä!",
                                    "Virhe! ohjelma yritti lukea tiedoston \"puuttuu.dat\" jota ei kuitenkaan löydy!\r"
                                    "Ohjelma ohittaa virheen (lukeminen keskeytetty), mutta ohjelman uudelleenkäynnistäminen on suositeltavaa.\r"
                                    "Jos ongelma jatkuu ota yhteys ohjelman tekijään."}));
    EXPECT_EQ(korttilista.count(), 4);
    // A file too short to hold a card is reported and the open cards stay.
    scripted().reset();
    // Two lines alone do not make a card: unlike the truncated last record above, this file is
    // reported as corrupted and the list is left alone.
    lue_tietueet(kirjoita(QStringLiteral("lyhyt.dat"), "Eka\r\nDraama\r\n"));
    EXPECT_EQ(naytetyt(), std::vector<QString>{kieli.hae(QStringLiteral("Error.IO.Read.Corrupted"))});
    EXPECT_EQ(korttilista.count(), 4);
}

TEST_F(Side, MovieListFile)
{
    tietokanta_tiedosto = qlt::test::homeFile(QStringLiteral("kokoelmat/Oma.qlt"));
    // The header carries the current short date in CP1252 and only the database's file name, not
    // its folder.
    const QByteArray alku = "Quillothequen elokuvalista [" + qlt::toCp1252(qlt::formatShortDate(QDate::currentDate()))
                            + "] Tietokanta: Oma.qlt\r\n\r\n"
                              "Numero    Elokuvan nimi, Kasetin/levyn tyyppi, Kesto   Luokitus                 \xc4\xe4niraita\r\n\r\n";
    // With no cards past index 0, the file holds only the header.
    kirjoita_lista_tiedostoon(QStringLiteral("lista.txt"));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("lista.txt")), alku);

    korttilista.add(taysi_kortti(1));
    korttilista.add(taysi_kortti(2));
    // The hook supplies each card's line; the expected output has lines for cards 1 and 2 only,
    // each ending CR LF and converted to CP1252 ("Kyllä" as "Kyll\xe4").
    tiedostohookit().listarivi = [](int n) { return QStringLiteral("%1 %2").arg(n).arg(korttilista[n].kasetilla); };
    kirjoita_lista_tiedostoon(QStringLiteral("lista.txt"));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("lista.txt")), alku + "1 Kyll\xe4\r\n2 Kyll\xe4\r\n");

    // An unwritable path throws qlt::IoError rather than showing a message.
    EXPECT_THROW(kirjoita_lista_tiedostoon(QStringLiteral("ei/ole/kansiota/lista.txt")), qlt::IoError);
}

TEST_F(Side, RepairOfDoubledBreaks)
{
    const QByteArray ehja = "eka\r\ntoka\r\nkolmas\r\n";
    kirjoita(QStringLiteral("ehja.txt"), ehja);
    // A file with only proper CR LF breaks must come back byte for byte.
    korjaa_0D0D0A(QStringLiteral("ehja.txt"));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("ehja.txt")), ehja);

    QString otsikko = QStringLiteral("Quillotheque");
    std::vector<QString> otsikot;
    // The repair sets the window title twice, and the second call must restore the title it found.
    tiedostohookit().hae_otsikko = [&] { return otsikko; };
    tiedostohookit().aseta_otsikko = [&](const QString &t) {
        otsikot.push_back(t);
        otsikko = t;
    };
    // Every CR CR LF becomes CR LF, including the blank line "\r\r\n" between toka and neljäs.
    kirjoita(QStringLiteral("tupla.txt"), "eka\r\r\ntoka\r\r\n\r\r\nnelj\xe4s\r\r\n");
    korjaa_0D0D0A(QStringLiteral("tupla.txt"));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("tupla.txt")), "eka\r\ntoka\r\n\r\nnelj\xe4s\r\n");
    ASSERT_EQ(otsikot.size(), 2u);
    EXPECT_EQ(otsikot[1], "Quillotheque");

    EXPECT_THROW(korjaa_0D0D0A(QStringLiteral("ei_ole.txt")), qlt::IoError);
}

TEST_F(Side, TemporaryCoversAreRemoved)
{
    kirjoita(QStringLiteral("data/temp/1.jpg"), "a");
    kirjoita(QStringLiteral("data/temp/.piilo"), "b");
    kirjoita(QStringLiteral("data/temp/alakansio/2.jpg"), "c");
    // Only the files directly in data/temp go, hidden ones included; the subfolder and its file
    // stay.
    poista_tilapaiset_kannet();
    const QDir temp(qlt::test::homeFile(QStringLiteral("data/temp")));
    EXPECT_EQ(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"alakansio"});
    EXPECT_TRUE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/alakansio/2.jpg"))));
}

TEST_F(Side, CoversAreRecompressedWhenThatMakesThemSmaller)
{
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        GTEST_SKIP() << "no JPEG writer for the fixtures";
    // The expected outcomes: the low-quality noise JPEG unchanged, the 100 x 420 JPEG smaller at
    // the same size, the 100 x 422 JPEG halved to 50 x 211, and the GIF turned into a JPEG with
    // its card's path updated. The broken file and the PNG are left alone.
    const QByteArray pieni = jpeg(kohina(200, 300), 10);
    const QByteArray iso420 = jpeg(liukuvari(100, 420), 100);
    const QByteArray iso422 = jpeg(liukuvari(100, 422), 100);
    const QByteArray gif = pakkaamaton_gif(liukuvari(120, 160));
    struct Cover {
        const char *polku;
        QByteArray tavut;
    } kannet[] = {
        {"data\\temp\\pieni.jpg", pieni},
        {"data\\temp\\k420.jpg", iso420},
        {"data\\temp\\k422.JPG", iso422},
        {"data\\temp\\kuva.gif", gif},
        {"data\\temp\\rikki.jpg", "ei kuva"},
        {"data\\temp\\muu.png", "png"},
    };
    // Cards store Windows-style paths with backslashes; the files are written with slashes. Card
    // indices start at 1, so kannet[k] belongs to korttilista[k + 1].
    for (const auto &c : kannet) {
        kirjoita(QString::fromLatin1(c.polku).replace(u'\\', u'/'), c.tavut);
        korttilista.add(std::make_unique<TKortti>()).kansikuva = QString::fromLatin1(c.polku);
    }
    std::vector<QString> tekstit;
    tiedostohookit().nayta_progress = [&] { tekstit.push_back("nayta"); };
    tiedostohookit().progress_teksti = [&](const QString &t) { tekstit.push_back(t); };
    tiedostohookit().sulje_progress = [&] { tekstit.push_back("sulje"); };

    kannet2jpg(50, true);

    EXPECT_EQ(tekstit, (std::vector<QString>{"nayta", "Extracting the covers...", "Compressing the covers [1/6]",
                                             "Compressing the covers [5/6]", "sulje"}));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/pieni.jpg")), pieni);
    EXPECT_EQ(koko(QStringLiteral("data/temp/k420.jpg")), QSize(100, 420));
    EXPECT_LT(QFileInfo(qlt::test::homeFile(QStringLiteral("data/temp/k420.jpg"))).size(), iso420.size());
    EXPECT_EQ(koko(QStringLiteral("data/temp/k422.JPG")), QSize(50, 211));
    EXPECT_EQ(korttilista[4].kansikuva, "data\\temp\\kuva.jpg");
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/kuva.gif"))));
    EXPECT_EQ(koko(QStringLiteral("data/temp/kuva.jpg")), QSize(120, 160));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/rikki.jpg")), "ei kuva");
    EXPECT_EQ(korttilista[5].kansikuva, "data\\temp\\rikki.jpg");
    EXPECT_EQ(korttilista[6].kansikuva, "data\\temp\\muu.png");
    EXPECT_TRUE(naytetyt().empty());
    // No work file ending in "$$" may remain after the run.
    const QStringList jaljet = QDir(qlt::test::homeFile(QStringLiteral("data/temp"))).entryList({"*$$"}, QDir::Files);
    EXPECT_TRUE(jaljet.isEmpty()) << jaljet.join(u' ').toStdString();
}

TEST_F(Side, CardsSharingAGifCoverAllFollowItToTheJpeg)
{
    kirjoita(QStringLiteral("data/temp/yhteinen.gif"), pakkaamaton_gif(liukuvari(120, 160)));
    for (int i = 0; i < 3; ++i)
        korttilista.add(std::make_unique<TKortti>()).kansikuva = QStringLiteral("data\\temp\\yhteinen.gif");
    // A different case in one card's path must still reach the same file; the check below
    // lowercases each path before comparing.
    korttilista[2].kansikuva = QStringLiteral("data\\temp\\YHTEINEN.gif");

    kannet2jpg(50, false);

    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(pienet_kirjaimet(korttilista[i].kansikuva), "data\\temp\\yhteinen.jpg") << i;
    EXPECT_EQ(koko(QStringLiteral("data/temp/yhteinen.jpg")), QSize(120, 160));
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/yhteinen.gif"))));
    EXPECT_TRUE(naytetyt().empty());
}

TEST_F(Side, ACoverThatCannotBePutInPlaceKeepsItsFileAndPath)
{
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        GTEST_SKIP() << "no JPEG writer for the fixtures";
    const QByteArray iso = jpeg(liukuvari(100, 420), 100);
    const QByteArray gif = pakkaamaton_gif(liukuvari(120, 160));
    kirjoita(QStringLiteral("data/temp/iso.jpg"), iso);
    kirjoita(QStringLiteral("data/temp/kuva.gif"), gif);
    korttilista.add(std::make_unique<TKortti>()).kansikuva = QStringLiteral("data\\temp\\iso.jpg");
    korttilista.add(std::make_unique<TKortti>()).kansikuva = QStringLiteral("data\\temp\\kuva.gif");
    // A folder in the place of each work file: the new picture cannot be written.
    kirjoita(QStringLiteral("data/temp/iso.jpg$$/este"), "x");
    kirjoita(QStringLiteral("data/temp/kuva.jpg$$/este"), "x");

    kannet2jpg(50, false);

    std::vector<QString> odotetut;
    for (const char *n : {"1", "2"}) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QString::fromLatin1(n));
        odotetut.push_back(kieli.hae_muuttujin(QStringLiteral("Error.IO.Convert2JPG")));
    }
    EXPECT_EQ(naytetyt(), odotetut);
    EXPECT_EQ(korttilista[1].kansikuva, "data\\temp\\iso.jpg");
    EXPECT_EQ(korttilista[2].kansikuva, "data\\temp\\kuva.gif");
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/iso.jpg")), iso);
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/kuva.gif")), gif);
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/kuva.jpg"))));
    EXPECT_TRUE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/iso.jpg$$/este"))));
}

// A card that came with a stranger's file may name a cover of the user's
// other collections in data\kannet: re-compression leaves it as it is (a GIF
// there is not replaced by a JPEG), and it is no file a card's deletion may
// take. Covers this collection made there are re-compressed as before.
TEST_F(Side, CoversOfTheUsersOtherCollectionsAreNeitherRecompressedNorDeleted)
{
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        GTEST_SKIP() << "no JPEG writer for the fixtures";
    const QByteArray iso = jpeg(liukuvari(100, 422), 100);
    const QByteArray gif = pakkaamaton_gif(liukuvari(120, 160));
    // Starts from an empty data/kannet so that only the files written here exist.
    QDir(qlt::test::homeFile(QStringLiteral("data/kannet"))).removeRecursively();
    kirjoita(QStringLiteral("data/kannet/11112222.jpg"), iso);
    kirjoita(QStringLiteral("data/kannet/11113333.gif"), gif);
    // The collection is opened with those files already there; then it makes one of its own.
    siivoa_puretut_kannet();
    kirjoita(QStringLiteral("data/kannet/44445555.jpg"), iso);
    for (const char *kansi : {"data\\kannet\\11112222.jpg", "data\\kannet\\11113333.gif", "data\\kannet\\44445555.jpg"})
        korttilista.add(std::make_unique<TKortti>()).kansikuva = QString::fromLatin1(kansi);

    kannet2jpg(50, true);

    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/kannet/11112222.jpg")), iso);
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/kannet/11113333.gif")), gif);
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/kannet/11113333.jpg"))));
    EXPECT_EQ(korttilista[2].kansikuva, "data\\kannet\\11113333.gif");
    EXPECT_EQ(koko(QStringLiteral("data/kannet/44445555.jpg")), QSize(50, 211));
    EXPECT_TRUE(naytetyt().empty());

    // on_kansikansiossa is true only for covers this collection made. A data/temp path answers
    // false until the file exists.
    EXPECT_FALSE(on_kansikansiossa(qlt::test::homeFile(QStringLiteral("data/kannet/11112222.jpg"))));
    EXPECT_FALSE(on_kansikansiossa(qlt::test::homeFile(QStringLiteral("data/kannet/11113333.gif"))));
    EXPECT_TRUE(on_kansikansiossa(qlt::test::homeFile(QStringLiteral("data/kannet/44445555.jpg"))));
    EXPECT_FALSE(on_kansikansiossa(qlt::test::homeFile(QStringLiteral("data/temp/x.jpg"))));
    kirjoita(QStringLiteral("data/temp/x.jpg"), "x");
    EXPECT_TRUE(on_kansikansiossa(qlt::test::homeFile(QStringLiteral("data/temp/x.jpg"))));
    // Removes the folder so later tests do not see these covers.
    QDir(qlt::test::homeFile(QStringLiteral("data/kannet"))).removeRecursively();
}

// The name of a new cover is eight digits 1 to 8 that no cover path holds;
// when cover paths hold every such name, asking for one ends without a name.
TEST_F(Side, ANewCoverNameIsGivenUpWhenEveryNameIsTaken)
{
    korttilista.add(std::make_unique<TKortti>()).kansikuva = QStringLiteral("data\\temp\\12345678.jpg");
    // Fifty draws, each eight characters from '1' to '8' and never the name a card already holds.
    for (int i = 0; i < 50; ++i) {
        const QString nimi = uusi_kansi_nimi();
        ASSERT_EQ(nimi.size(), 8);
        EXPECT_TRUE(std::all_of(nimi.begin(), nimi.end(), [](QChar c) { return c >= u'1' && c <= u'8'; }));
        EXPECT_NE(nimi, "12345678");
    }

    // Once every such name is taken, uusi_kansi_nimi returns a null QString instead of searching
    // on.
    qlt::test::add_every_cover_name(korttilista);
    EXPECT_EQ(uusi_kansi_nimi(), QString());
}
