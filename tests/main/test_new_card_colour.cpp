// The colour a new card gets: the first colour of the interface language's
// own list, or the default the user stored in the settings.
#include "program_fixture.h"

#include "platform/cp1252.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using qlt::test::homeFile;
using qlt::test::ProgramTest;

class NewCardColourTest : public ProgramTest {};

TEST_F(NewCardColourTest, ANewCardTakesTheLanguagesFirstColourUnlessTheUserStoredOne)
{
    const struct {
        const char *kieli;
        const char *tallessa; // the settings' stored default, or none
        const char *vari;
    } cases[] = {
        {"English", nullptr, "Colour"},
        {"Suomi", nullptr, "Kyllä"},
        {"English", "Black and white", "Black and white"},
        // A stored value stands as the user left it, whatever the language.
        {"English", "Kyllä", "Kyllä"},
    };
    const QByteArray palvelimet = qlt::test::readHomeFile(QStringLiteral("data/preferences.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kieli) + " " + (c.tallessa ? c.tallessa : "-"));
        ohjelma.reset();
        qlt::test::nollaa_ohjelman_tila();
        QString asetukset = QStringLiteral("[Language]\r\nlanguage=") + QString::fromUtf8(c.kieli) + QStringLiteral("\r\n");
        if (c.tallessa)
            asetukset += QStringLiteral("[Tyhjan kortti]\r\nvari=") + QString::fromUtf8(c.tallessa) + QStringLiteral("\r\n");
        qlt::test::writeHomeFile(QStringLiteral("data/preferences.ini"), palvelimet + qlt::toCp1252(asetukset));
        kaynnista([](TOmaList &l) { kortti(l, QStringLiteral("Alien")).varit = QStringLiteral("Black and white"); });

        f->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QApplication::processEvents();
        ASSERT_EQ(korttilista.count(), 3);
        EXPECT_EQ(f->vari_kentta->currentText(), QString::fromUtf8(c.vari));
        f->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        f->nimi_kentta->selectAll();
        QTest::keyClicks(f->nimi_kentta, QStringLiteral("Heat"));
        tallenna();

        const auto luettu_lista = luettu();
        const TKortti *uusi = nimella(*luettu_lista, QStringLiteral("Heat"));
        ASSERT_NE(uusi, nullptr);
        EXPECT_EQ(uusi->varit, QString::fromUtf8(c.vari));
        // The settings written at the start keep it for the next start.
        const QString tiedosto = qlt::fromCp1252(qlt::test::readHomeFile(QStringLiteral("data/preferences.ini")));
        EXPECT_TRUE(tiedosto.contains(QStringLiteral("\r\nvari=") + QString::fromUtf8(c.vari) + QStringLiteral("\r\n")))
            << tiedosto.toStdString();
    }
}

} // namespace
