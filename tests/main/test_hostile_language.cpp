// Language files of about 10 MB from a stranger (written by
// tests/fixtures/hostile_languages.py into the language fuzz corpus): the
// program starts on one, shows its texts in its windows and message boxes,
// and stays within what any file of that size may cost.
#include "program_fixture.h"

#include "platform/qt_interaction.h"
#include "support/resource_limits.h"
#include "support/shown_texts.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

using qlt::test::homeFile;
using qlt::test::ProgramTest;
using qlt::test::scripted;
using qlt::test::Shown;

constexpr qint64 kMuistiEnintaan = qint64(600) << 20;
constexpr qint64 kCpuEnintaanMs = 10000;

QByteArray korpus(const char *name)
{
    QFile f(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/lang/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HostileLanguageTest : public ProgramTest {
protected:
    void TearDown() override
    {
        qlt::setUi(&scripted());
        ProgramTest::TearDown();
        QFile::remove(homeFile(QStringLiteral("data/lang/Hostile.lang")));
        kieli.nollaa();
    }

    // Starts the program on a collection that does not exist, in the
    // language "Hostile": the stranger's value, then every text of English.
    TMain_form *aloita(const QByteArray &vieras)
    {
        ohjelma.reset();
        qlt::test::nollaa_ohjelman_tila();
        qlt::test::writeHomeFile(QStringLiteral("data/lang/Hostile.lang"),
                                 vieras + qlt::test::readHomeFile(QStringLiteral("data/lang/English.lang")));
        qlt::test::writeHomeFile(QStringLiteral("data/preferences.ini"),
                                 qlt::test::readHomeFile(QStringLiteral("data/preferences.ini"))
                                     + "[Language]\r\nlanguage=Hostile\r\n");
        ohjelma = std::make_unique<TOhjelma>(lockDir.path());
        if (ohjelma->kaynnista({homeFile(QStringLiteral("missing.qlt"))}) != -1)
            return nullptr;
        f = ohjelma->main();
        return f;
    }
};

} // namespace

// Each file's value reaches the screen: the missing collection's error box
// (shown again in Qt's real message box), the captions of the main window.
// The texts are cut to what a window can show, the placeholders are all
// replaced, and the whole run stays within the bound of a 10 MB file.
TEST_F(HostileLanguageTest, AStrangersLanguageFileCostsNoMoreThanItsTextsCanShow)
{
    const QString puuttuva = homeFile(QStringLiteral("missing.qlt"));
    // The plain English texts, for the values the stranger's file leaves alone.
    kieli.nollaa();
    kieli.lataa(homeFile(QStringLiteral("data/lang/English.lang")));
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), puuttuva);
    const QString virhe = kieli.hae_muuttujin(QStringLiteral("Error.IO.Read.FileNotExists"));
    const QString nimi = kieli.hae(QStringLiteral("Main.MovieName"));
    const QString luokka = kieli.hae(QStringLiteral("Main.Genre"));
    const struct {
        const char *tiedosto;
        QString virhe;  // the error box of the missing collection
        QString nimi;   // the caption of the title field
        QString luokka; // the caption of the genre field
    } cases[] = {
        {"placeholders.lang", puuttuva.repeated(Tlang::kPisinTeksti / puuttuva.size() + 1).left(Tlang::kPisinTeksti),
         nimi, luokka},
        {"longcaption.lang", virhe, QString(Tlang::kPisinTeksti, u'N'), luokka},
        {"linebreaks.lang", virhe, nimi, QString(Tlang::kPisinTeksti, u'\r')},
    };

    qlt::QtInteraction real;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tiedosto);
        const QByteArray vieras = korpus(c.tiedosto);
        ASSERT_GT(vieras.size(), 4'000'000);
        const QString &odotettu_virhe = c.virhe;
        QString laatikossa;
        const qint64 cpu = qlt::test::processCpuMs();
        {
            const qlt::test::AddressSpaceLimit raja(kMuistiEnintaan);
            ASSERT_NE(aloita(vieras), nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
            f->repaint();
            ASSERT_EQ(scripted().count(Shown::Message), 1);
            const QString teksti = scripted().shown().front().text;
            EXPECT_EQ(teksti.size(), odotettu_virhe.size());
            EXPECT_TRUE(teksti == odotettu_virhe);

            // The same text in Qt's own box, answered with Enter once it is up.
            QTimer vastaaja;
            QObject::connect(&vastaaja, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                vastaaja.stop();
                laatikossa = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
            vastaaja.start(10);
            qlt::setUi(&real);
            qlt::errorBox(teksti);
            qlt::setUi(&scripted());
        }
        const qint64 kului = qlt::test::processCpuMs() - cpu;
        std::printf("%s: %lld ms of CPU\n", c.tiedosto, static_cast<long long>(kului));
        EXPECT_LE(kului, kCpuEnintaanMs);
        EXPECT_EQ(laatikossa.size(), odotettu_virhe.size()) << "the real box showed the text";
        // The captions break their lines at LF.
        EXPECT_TRUE(f->Nimi->text() == c.nimi) << f->Nimi->text().size();
        EXPECT_TRUE(QString(f->Luokitus->text()).replace(u'\n', u'\r') == c.luokka) << f->Luokitus->text().size();
    }
}
