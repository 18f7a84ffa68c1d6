/*
 * Tests the small dialogs reached from the browsing window: renaming the script field, the
 * question of which list to use, the shortcut and thanks texts, and which memo the help window
 * shows. Each test sets the modal dialog's answer with scripted().answerModal before the command
 * that opens it. The answer runs inside the dialog, clicks or types, and returns the dialog's
 * result. The test then checks what the command left in the card list, the labels or its return
 * value. SelausTest tests build their cards with kortit; SmallDialogs calls kysy_kumpi_lista
 * directly with a null parent.
 */
#include "selaus_fixture.h"

#include "main/kiitokset_form_code.h"
#include "main/kumpi_lista_form_code.h"
#include "main/muuta_kentan_nimi_code.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QPushButton>

using qlt::test::SelausTest;
using qlt::test::scripted;
using qlt::test::Shown;

TEST_F(SelausTest, RenameGivesTheScriptFieldANameWithOneColon)
{
    // Each case gives the text typed and the name stored: the first letter is upper-cased and one
    // colon is added, so "writer" becomes "Writer:". "Book:" keeps its single colon, and a
    // 16-letter name is cut to 13 letters before the colon.
    struct Tapaus {
        const char *kirjoitettu;
        const char *tallennettu;
    };
    const Tapaus tapaukset[] = {
        {"writer", "Writer:"},
        {"Book:", "Book:"},
        {"abcdefghijklmnop", "Abcdefghijklm:"}, // 13 characters + ":"
    };
    for (const Tapaus &t : tapaukset) {
        // Each case starts again from a single card, so the name left by the previous case never
        // carries over.
        kortit({{"A"}});
        // The dialog must open with "Script" in the field, and Return alone must close it, since
        // the dialog's own result is what the answer returns.
        scripted().answerModal([&](QDialog &d) {
            auto *e = d.findChild<QLineEdit *>(QStringLiteral("uusi_nimi"));
            EXPECT_EQ(e->text(), QStringLiteral("Script"));
            e->clear();
            QTest::keyClicks(e, t.kirjoitettu);
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        form->komennot.muuta_kentan_nimi();
        // The one card made by kortit is read at index 1, and both it and the Kasikirjoitus label
        // must carry the stored form of the name.
        EXPECT_EQ(korttilista[1].lisatieto_nimi[0], QString::fromUtf8(t.tallennettu));
        EXPECT_EQ(form->Kasikirjoitus->text(), QString::fromUtf8(t.tallennettu));
        EXPECT_TRUE(korttilista.muutettu);
    }
}

TEST_F(SelausTest, RenameRefusesAnEmptyNameAndForAllSparesFilledFields)
{
    // Card 2 already has a value under its own field name, so "change all" must leave it as
    // "Writer:" while the empty cards 1 and 3 take the new name.
    kortit({{"A"}, {"B"}, {"C"}});
    korttilista[2].lisatieto[0] = QStringLiteral("Someone");
    korttilista[2].lisatieto_nimi[0] = QStringLiteral("Writer:");
    scripted().answerModal([](QDialog &d) {
        auto *e = d.findChild<QLineEdit *>(QStringLiteral("uusi_nimi"));
        e->clear();
        // With the field emptied, muuta_tama keeps the dialog open and shows the message. Only
        // then is a name typed and muuta_kaikki clicked.
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("muuta_tama")), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(scripted().texts().back(), QStringLiteral("Give the field a name."));
        QTest::keyClicks(e, "novel");
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("muuta_kaikki")), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    form->komennot.muuta_kentan_nimi();
    EXPECT_EQ(korttilista[1].lisatieto_nimi[0], QStringLiteral("Novel:"));
    EXPECT_EQ(korttilista[2].lisatieto_nimi[0], QStringLiteral("Writer:"));
    EXPECT_EQ(korttilista[3].lisatieto_nimi[0], QStringLiteral("Novel:"));
    // After a change for all cards, the last box the scripted seam saw is an information box.
    EXPECT_EQ(scripted().shown().back().type, qlt::MsgType::Information);
}

TEST(SmallDialogs, WhichListAnswersOneTwoOrThree)
{
    struct Tapaus {
        const char *nappi; // nullptr: Esc
        int tulos;
    };
    // Buttons map to 1, 2 and 3, and Esc (nappi null) gives the same 3 as the cancel button.
    const Tapaus tapaukset[] = {{"hakutulos", 1}, {"kaikki", 2}, {"peruuta", 3}, {nullptr, 3}};
    for (const Tapaus &t : tapaukset) {
        // The seam is reset each round, so answers and recorded boxes from an earlier case are not
        // left over.
        scripted().reset();
        scripted().answerModal([&](QDialog &d) {
            // The dialog keeps its fixed size of 289 by 114.
            EXPECT_EQ(d.size(), QSize(289, 114));
            if (t.nappi)
                QTest::mouseClick(d.findChild<QPushButton *>(QLatin1String(t.nappi)), Qt::LeftButton);
            else
                QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        EXPECT_EQ(kysy_kumpi_lista(nullptr), t.tulos) << (t.nappi ? t.nappi : "Esc");
    }
    // Closed any other way: cancel.
    scripted().reset();
    // Closing the dialog without any button still counts as cancel, so the result is 3.
    scripted().answerModal([](QDialog &d) {
        d.close();
        return d.result();
    });
    EXPECT_EQ(kysy_kumpi_lista(nullptr), 3);
}

TEST_F(SelausTest, ShortcutListLineByLine)
{
    // The shortcut text is compared line by line against the English lines. Leading spaces and
    // blank lines count, so the columns must line up exactly.
    const QStringList rivit = Tkiitokset_form::pikanappainrivit();
    const QStringList odotetut = {
        "",
        "                      Shortkeys",
        "  -----------------------------------------------------",
        "",
        "  F1                 =  This window",
        "  F2                 =  List",
        "  F3                 =  Find / Find next card",
        "  F4                 =  Sort",
        "  F5                 =  Delete card",
        "  F6                 =  Add card",
        "",
        "  AltGr + Lef/Right  =  Change card",
        "  Alt + Left/Right   =  Previous / next card",
        "  Ctrl + PgUp/PgDn   =  Previous / next card",
        "  Ctrl + Home        =  First card",
        "  Ctrl + End         =  Last card",
        "",
        "  Hold CTRL pressed to see hotkeys for each field",
        "",
        "  Ctrl + Shift + F   =  Find movies (the search window)",
        "  Ctrl + E           =  Search from imdb",
        "  Ctrl + L           =  Loaning center",
        "  Ctrl + S           =  Save database",
        "  Ctrl + A           =  Open database",
        "  Ctrl + Z           =  Undo changes",
    };
    EXPECT_EQ(rivit, odotetut);

    const QStringList kiitos = Tkiitokset_form::kiitosrivit();
    EXPECT_EQ(kiitos.first(), QStringLiteral("Kiitokset seuraaville henkilöille"));
    EXPECT_EQ(kiitos.last(), QStringLiteral("Voit myös käyttää ohjelman omaa palaute toimintoa!"));
    // Exactly five lines of the thanks text start with "o ".
    EXPECT_EQ(std::count_if(kiitos.begin(), kiitos.end(), [](const QString &r) { return r.startsWith(u"o "); }), 5);
}

// The lines this program added to the shortcut list, F1 shows in the
// interface language; the list's other lines are English in both.
TEST_F(SelausTest, TheShortcutListsAddedLinesFollowTheInterfaceLanguage)
{
    const struct {
        // Per language: the caption expected for the next/previous-card lines, the caption for the
        // search-window line, and the other language's caption, which must not appear at all.
        const char *kieli, *vaihto, *etsi, *toisen_vaihto;
    } cases[] = {
        {"English", "Previous / next card", "Find movies (the search window)", "Edellinen / seuraava kortti"},
        {"Suomi", "Edellinen / seuraava kortti", "Etsi elokuvia (hakuikkuna)", "Previous / next card"},
    };
    // The guard reloads English on every exit from the test, so tests that follow still get
    // English texts.
    const auto englanniksi = qScopeGuard([] { qlt::test::lataa_englanti(); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kieli);
        // The language is reset and reloaded from data/lang, and the form rereads its texts before
        // F1 builds the list.
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/") + QLatin1String(c.kieli) + QStringLiteral(".lang")));
        form->lataa_kielitiedot();
        QString teksti;
        // The answer only reads the memo's text and returns 1, so the window is never shown.
        scripted().answerModal([&](QDialog &d) {
            teksti = d.findChild<QPlainTextEdit *>(QStringLiteral("pikanappaimet_memo"))->toPlainText();
            return 1;
        });
        nappain(Qt::Key_F1);
        const QStringList rivit = teksti.split(u'\n');
        EXPECT_TRUE(rivit.contains(QStringLiteral("  Alt + Left/Right   =  ") + QString::fromUtf8(c.vaihto))) << teksti.toStdString();
        EXPECT_TRUE(rivit.contains(QStringLiteral("  Ctrl + PgUp/PgDn   =  ") + QString::fromUtf8(c.vaihto)));
        EXPECT_TRUE(rivit.contains(QStringLiteral("  Ctrl + Shift + F   =  ") + QString::fromUtf8(c.etsi)));
        EXPECT_FALSE(teksti.contains(QString::fromUtf8(c.toisen_vaihto)));
        // Lines that are not part of the added set stay English in both languages.
        EXPECT_TRUE(rivit.contains(QStringLiteral("  F3                 =  Find / Find next card")));
    }
}

TEST_F(SelausTest, HelpOpensTheThanksAndF1TheShortcuts)
{
    struct Nakyma {
        QString otsikko;
        bool kiitokset, pikanappaimet;
    };
    std::vector<Nakyma> nahty;
    // One checker serves both openings. It records the title and which memo is visible, and
    // requires the same window size, memo geometry and read-only memo each time.
    auto katso = [&](QDialog &d) {
        auto *k = d.findChild<QPlainTextEdit *>(QStringLiteral("kiitokset_memo"));
        auto *p = d.findChild<QPlainTextEdit *>(QStringLiteral("pikanappaimet_memo"));
        EXPECT_EQ(d.size(), QSize(434, 274));
        EXPECT_EQ(p->geometry(), QRect(8, 8, 417, 257));
        EXPECT_TRUE(p->isReadOnly());
        nahty.push_back({d.windowTitle(), k->isVisible(), p->isVisible()});
        return 1;
    };
    // A fresh answer is set before each of the two openings.
    scripted().answerModal(katso);
    form->findChild<QAction *>(QStringLiteral("Kiitokset"))->trigger();
    scripted().answerModal(katso);
    nappain(Qt::Key_F1);
    // nahty[0] comes from the Kiitokset menu action and nahty[1] from F1. Each shows only its own
    // memo under its own title.
    ASSERT_EQ(nahty.size(), 2u);
    EXPECT_EQ(nahty[0].otsikko, QStringLiteral("Kiitokset!"));
    EXPECT_TRUE(nahty[0].kiitokset);
    EXPECT_FALSE(nahty[0].pikanappaimet);
    EXPECT_EQ(nahty[1].otsikko, QStringLiteral("Shortkeys"));
    EXPECT_FALSE(nahty[1].kiitokset);
    EXPECT_TRUE(nahty[1].pikanappaimet);
}
