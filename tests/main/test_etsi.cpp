/*
 * Tests the find window against a fixed four-card collection: how search words are split and
 * matched, which fields are searched, list mode versus jump mode, F3 continuation, the menu item
 * and its shortcut, recovery after a failing message box, and focus when hits go to an open list.
 * Each test drives etsi through its word field, check boxes and aloita_haku. It then reads
 * nykyinen_kortti, the list window lista and what scripted() recorded. The fixture helper listaksi
 * turns a list-mode search into the names of the listed rows, so each case compares plain string
 * lists.
 */
#include "selaus_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

using qlt::test::Kortti;
using qlt::test::SelausTest;
using qlt::test::scripted;
using qlt::test::Shown;

namespace {

// The plain message every search without a hit ends with; tests compare it to the last recorded
// text.
const QString kEiLoydy = QStringLiteral("No movie matched the search.");

} // namespace

class EtsiTest : public SelausTest {
protected:
    void SetUp() override
    {
        SelausTest::SetUp();
        // The fixture's cards are replaced so that the indices are fixed: card 1 Alien, 2 Alien
        // Nation, 3 Vieras, 4 Blade Runner.
        tyhjenna_lista();
        // Vieras has its other title only in alkup_nimi, so a hit on "stranger" shows that field
        // is searched. Only Alien has a plot, so "scream" can hit card 1 alone.
        struct {
            const char *nimi, *alkup, *ohjaaja, *juoni;
        } const rivit[] = {
            {"Alien", "", "Ridley Scott", "In space no one can hear you scream."},
            {"Alien Nation", "", "Graham Baker", ""},
            {"Vieras", "The Stranger", "Orson Welles", ""},
            {"Blade Runner", "", "Ridley Scott", ""},
        };
        for (const auto &r : rivit) {
            TKortti &k = qlt::test::lisaa_kortti(QString::fromUtf8(r.nimi));
            k.alkup_nimi = QString::fromUtf8(r.alkup);
            k.ohjaaja = QString::fromUtf8(r.ohjaaja);
            k.juoni = QString::fromUtf8(r.juoni);
        }
        // Card 1 is the shown card at the start of each test; updatefields puts it into the main
        // form.
        nykyinen_kortti = 1;
        form->updatefields();
    }

    // The list search with these words; the names of the listed cards.
    QStringList listaksi(const QString &sanat)
    {
        // Checking listaan_chbox selects list mode, and Return in the word field starts the search
        // the way the user does.
        etsi->listaan_chbox->setChecked(true);
        etsi->hakusanat_edit->setText(sanat);
        QTest::keyClick(etsi->hakusanat_edit, Qt::Key_Return);
        QStringList nimet;
        // No visible list means no hit, so the empty list stands for "nothing found".
        if (!lista->isVisible())
            return nimet;
        // Row 0 is skipped: one hit gives RowCount 2 (see the one-hit test), so hits start at row
        // 1, and column 2 holds the name.
        for (int r = 1; r < lista->RowCount(); ++r)
            nimet << lista->solu(2, r);
        // Closing the list lets the next call open it afresh.
        lista->close();
        return nimet;
    }
};

TEST_F(EtsiTest, EveryWordMustBeFoundInTheCheckedFields)
{
    // A comma separates words as a blank does, quotes make one word that no card holds, letter
    // case is ignored, and repeated separators give no empty words.
    const std::pair<const char *, QStringList> tapaukset[] = {
        {"alien ridley", {"Alien"}},            // two words, both needed
        {"alien,ridley", {"Alien"}},
        {"\"alien ridley\"", {}},               // one quoted word
        {"ALIEN", {"Alien", "Alien Nation"}},
        {"stranger", {"Vieras"}},               // the original title via the name entry
        {"ridley , ,scott", {"Alien", "Blade Runner"}},
        {"SCREAM", {"Alien"}},
    };
    for (const auto &[sanat, nimet] : tapaukset) {
        // Reset per case so texts().back() belongs to this case.
        scripted().reset();
        EXPECT_EQ(listaksi(QString::fromUtf8(sanat)), nimet) << sanat;
        if (nimet.isEmpty()) {
            EXPECT_EQ(scripted().texts().back(), kEiLoydy) << sanat;
        }
    }
    // hakusanat keeps the words of the last search as typed, capitals included.
    EXPECT_EQ(etsi->hakusanat, (QStringList{"SCREAM"}));
}

TEST_F(EtsiTest, UncheckedFieldsAreNotSearched)
{
    // With every field unchecked nothing can match, not even a name.
    QTest::mouseClick(etsi->select_none, Qt::LeftButton);
    EXPECT_EQ(listaksi(QStringLiteral("alien")), QStringList());
    EXPECT_EQ(scripted().texts().back(), kEiLoydy);
    // With only the director checked, "scott" finds cards 1 and 4, while "alien" finds nothing
    // because names are no longer searched.
    etsi->etsi_kentista->item(13)->setCheckState(Qt::Checked); // director
    EXPECT_EQ(listaksi(QStringLiteral("scott")), (QStringList{"Alien", "Blade Runner"}));
    EXPECT_EQ(listaksi(QStringLiteral("alien")), QStringList());
    QTest::mouseClick(etsi->select_kaikki, Qt::LeftButton);
    // Both Alien cards are found again once all fields are checked.
    EXPECT_EQ(listaksi(QStringLiteral("alien")).size(), 2);
    // Re-texting checks every field again.
    QTest::mouseClick(etsi->select_none, Qt::LeftButton);
    // Re-texting the windows rebuilds the field list with 16 items and checks them all, even after
    // select_none.
    kieli.paivita_ikkunat();
    EXPECT_EQ(etsi->etsi_kentista->count(), 16);
    EXPECT_EQ(etsi->etsi_kentista->item(8)->text(), QStringLiteral("Tape/Disc ID"));
    EXPECT_EQ(etsi->etsi_kentista->item(15)->checkState(), Qt::Checked);
}

TEST_F(EtsiTest, EmptyWordsAskForWords)
{
    // Input that is empty, only separators, or one empty quoted word leaves no words.
    for (const char *sanat : {"", " , ,", "\"\""}) {
        scripted().reset();
        etsi->hakusanat_edit->setText(QString::fromUtf8(sanat));
        etsi->aloita_haku();
        // Exactly one warning is shown and hakusanat stays empty, so no search ran.
        ASSERT_EQ(scripted().shown().size(), 1u) << sanat;
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Warning);
        EXPECT_EQ(scripted().texts()[0], QStringLiteral("Type the words to search for."));
        EXPECT_TRUE(etsi->hakusanat.isEmpty());
    }
}

TEST_F(EtsiTest, OneHitOpensTheListWithOneRowAndShowsIt)
{
    // Starting from card 3, "runner" hits only card 4. The list opens in the small layout with a
    // first row plus one hit, selects the hit and makes card 4 current.
    nykyinen_kortti = 3;
    form->updatefields();
    etsi->minilistaan->setChecked(true);
    etsi->hakusanat_edit->setText(QStringLiteral("runner"));
    etsi->aloita_haku();
    ASSERT_TRUE(lista->isVisible());
    EXPECT_FALSE(lista->iso_lista_kaytossa);
    EXPECT_EQ(lista->RowCount(), 2);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (1 cards)"));
    EXPECT_EQ(lista->Row(), 1);
    EXPECT_EQ(nykyinen_kortti, 4);
    EXPECT_TRUE(lista->hakutulos_lista());
    // After the search the window has its normal title, is enabled, and the progress bar is back
    // at 0.
    EXPECT_EQ(etsi->windowTitle(), QStringLiteral("Find movies"));
    EXPECT_TRUE(etsi->isEnabled());
    EXPECT_EQ(etsi->etsi_progress->value(), 0);
}

TEST_F(EtsiTest, AListSearchWithoutHitRestoresTheCardAndRebuildsTheList)
{
    // The full list is open with card 3 selected, so the no-hit case can be checked against it.
    nayta_lista();
    lista->valitse_listan_entry(3);
    ASSERT_EQ(nykyinen_kortti, 3);
    etsi->hakusanat_edit->setText(QStringLiteral("zzz"));
    etsi->aloita_haku();
    // A list search without a hit keeps card 3. The warning is shown and the list is rebuilt with
    // all four cards after its first row (RowCount 5).
    EXPECT_EQ(nykyinen_kortti, 3);
    EXPECT_EQ(scripted().shown().back().type, qlt::MsgType::Warning);
    EXPECT_EQ(lista->RowCount(), 5);
    EXPECT_EQ(lista->solu(2, 2), QStringLiteral("Alien Nation"));
    EXPECT_EQ(etsi->windowTitle(), QStringLiteral("Find movies"));
    EXPECT_TRUE(etsi->isEnabled());
}

TEST_F(EtsiTest, JumpAndF3GoForwardWithoutWrapping)
{
    // Unchecking list mode hides the mini-list option and shows huomaa_label instead.
    etsi->listaan_chbox->setChecked(false);
    EXPECT_FALSE(etsi->minilistaan->isVisibleTo(etsi.get()));
    EXPECT_TRUE(etsi->huomaa_label->isVisibleTo(etsi.get()));
    etsi->hakusanat_edit->setText(QStringLiteral("ridley"));
    nykyinen_kortti = 4;
    // A jump search starts from card 1 whatever card is current, so card 4 being current still
    // lands on card 1.
    etsi->aloita_haku(); // from card 1 itself
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Alien"));

    // F3 looks after the current card: the next "ridley" card is 4, and nothing is shown.
    nappain(Qt::Key_F3);
    EXPECT_EQ(nykyinen_kortti, 4);
    EXPECT_EQ(scripted().count(Shown::Plain), 0);
    // From the last card there is no later hit and the search does not wrap. The card stays 4 and
    // the plain message is shown.
    nappain(Qt::Key_F3); // the last card: nothing after it
    EXPECT_EQ(nykyinen_kortti, 4);
    EXPECT_EQ(scripted().count(Shown::Plain), 1);
    EXPECT_EQ(scripted().texts().back(), kEiLoydy);

    // A jump that finds nothing shows card 1 and the plain message.
    etsi->hakusanat_edit->setText(QStringLiteral("zzz"));
    etsi->aloita_haku();
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(scripted().count(Shown::Plain), 2);
}

TEST_F(EtsiTest, AMatchOnlyOnCardOneIsFoundInBothModes)
{
    // Only card 1 contains "scream". Starting from card 2, jump mode and list mode both still find
    // it.
    etsi->hakusanat_edit->setText(QStringLiteral("scream"));
    nykyinen_kortti = 2;
    etsi->listaan_chbox->setChecked(false);
    etsi->aloita_haku();
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(scripted().count(Shown::Plain), 0);
    nykyinen_kortti = 2;
    EXPECT_EQ(listaksi(QStringLiteral("scream")), (QStringList{"Alien"}));
}

TEST_F(EtsiTest, F3WithoutWordsOpensTheWindow)
{
    // Without search words, F3 opens the find window modally; its name is the last recorded text.
    nappain(Qt::Key_F3);
    ASSERT_EQ(scripted().count(Shown::Modal), 1);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("etsi_form"));
}

// After a search F3 jumps to the next match and no longer opens the window:
// Ctrl+Shift+F and the Edit menu's item open it every time, with the card
// stored first, and the menu shows the key.
TEST_F(EtsiTest, TheFindKeyAndTheMenuItemOpenTheWindowAlsoAfterASearch)
{
    etsi->listaan_chbox->setChecked(false);
    etsi->hakusanat_edit->setText(QStringLiteral("ridley"));
    etsi->aloita_haku();
    // The search leaves words behind, so F3 from now on continues the search instead of opening
    // the window.
    ASSERT_FALSE(etsi->hakusanat.isEmpty());
    ASSERT_EQ(nykyinen_kortti, 1);
    scripted().reset();
    nappain(Qt::Key_F3);
    EXPECT_EQ(nykyinen_kortti, 4);
    EXPECT_EQ(scripted().count(Shown::Modal), 0);

    // Checks how many times a modal was run, and that the last recorded text names the find
    // window.
    auto nahty = [](int kertaa) {
        EXPECT_EQ(scripted().count(Shown::Modal), kertaa);
        if (!scripted().texts().empty())
            EXPECT_EQ(scripted().texts().back(), QStringLiteral("etsi_form"));
    };
    form->Vuosi_Kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // The year is typed and Ctrl+Shift+F pressed at once. Card 4 must already hold the year when
    // the window opens, and the key must not reach the field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1982"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    nahty(1);
    EXPECT_EQ(korttilista[4].vuosi, QStringLiteral("1982")) << "the card is stored before the window opens";
    EXPECT_EQ(form->Vuosi_Kentta->text(), QStringLiteral("1982")) << "the key typed nothing into the field";

    QAction *kohta = form->findChild<QAction *>(QStringLiteral("etsi_menu"));
    ASSERT_NE(kohta, nullptr);
    EXPECT_TRUE(form->MuokkaaMenu->actions().contains(kohta));
    EXPECT_EQ(kohta->text(), kieli.hae(QStringLiteral("Menu.Edit.Find")));
    EXPECT_EQ(kohta->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    QMenuBar *palkki = form->menuBar();
    // Clicks the Edit menu title, waits for its popup, then clicks the item. This opens the window
    // a second time and leaves card 4 current.
    QTest::mouseClick(palkki, Qt::LeftButton, {}, palkki->actionGeometry(form->MuokkaaMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == form->MuokkaaMenu; }));
    QTest::mouseClick(form->MuokkaaMenu, Qt::LeftButton, {}, form->MuokkaaMenu->actionGeometry(kohta).center());
    nahty(2);
    EXPECT_EQ(nykyinen_kortti, 4);
}

namespace {

// A seam whose message boxes fail, to interrupt a search in the middle.
class KaatuvaUi final : public qlt::Interaction {
public:
    // Both message calls throw, so the first message the "zzz" search shows aborts aloita_haku
    // partway through. The other calls give cancel or nothing.
    int messageDlg(const QString &, qlt::MsgType, qlt::Buttons) override { throw std::runtime_error("box failed"); }
    void showMessage(const QString &) override { throw std::runtime_error("box failed"); }
    std::optional<QString> openFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return qlt::mrCancel; }
    void beep() override {}
};

} // namespace

TEST_F(EtsiTest, AnInterruptedListSearchGivesTheWindowBack)
{
    KaatuvaUi kaatuva;
    qlt::setUi(&kaatuva);
    etsi->hakusanat_edit->setText(QStringLiteral("zzz"));
    EXPECT_THROW(etsi->aloita_haku(), std::runtime_error);
    // The scripted seam is restored before the checks, so the local kaatuva never stays installed
    // past this scope.
    qlt::setUi(&scripted());
    // Even on the exception path the window is enabled again and its title is restored.
    EXPECT_TRUE(etsi->isEnabled());
    EXPECT_EQ(etsi->windowTitle(), QStringLiteral("Find movies"));
}

// The hits go to a list that is already open, in either layout, while the
// user works in the main window: the list comes to the front with the keys.
TEST_F(EtsiTest, HitsInAnOpenListGiveThatListTheKeys)
{
    // A right click on List_button opens the small list; nayta_lista opens the big one.
    for (const bool mini : {false, true}) {
        SCOPED_TRACE(mini ? "mini" : "big");
        if (mini)
            QTest::mouseClick(form->List_button, Qt::RightButton);
        else
            nayta_lista();
        ASSERT_TRUE(lista->isVisible());
        etsi->minilistaan->setChecked(mini);
        // When F3 opens the find window modally, this answer types "alien" and presses Return
        // inside it.
        scripted().answerModal([](QDialog &d) {
            auto &ikkuna = static_cast<Tetsi_form &>(d);
            ikkuna.hakusanat_edit->setText(QStringLiteral("alien"));
            QTest::keyClick(ikkuna.hakusanat_edit, Qt::Key_Return);
            return d.result();
        });
        nappain(Qt::Key_F3); // from the year field of the main window
        QApplication::processEvents();
        ASSERT_TRUE(lista->hakutulos_lista());
        // The open list must come to the front with ListaGrid focused, although the keys started
        // in the main window.
        EXPECT_EQ(QApplication::activeWindow(), lista.get());
        EXPECT_EQ(QApplication::focusWidget(), lista->ListaGrid);

        // A key sent to no widget goes to the focused one. It must land in the list's quick
        // search, not in the year field.
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_A);
        EXPECT_EQ(pikahaku, QStringLiteral("a"));
        EXPECT_TRUE(form->Vuosi_Kentta->text().isEmpty());
        // Clears the quick search, the list and the words so the next round's F3 opens the window
        // again.
        pikahaku.clear();
        lista->close();
        etsi->hakusanat.clear();
        etsi->hakusanat_edit->clear();
    }
}
