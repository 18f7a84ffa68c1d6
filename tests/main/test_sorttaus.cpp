/*
 * Tests card-list sorting. jarjesta_lista orders a TOmaList by one of fifteen keys in either
 * direction, and the dummy card always stays at index 0. The helpers build a list of the dummy
 * card plus one card per value, and read one field back starting after the dummy. The rule tests
 * call the sort functions directly. The window tests use the SelausTest fixture, where the sort
 * dialog runs modally and each scripted answerModal callback drives it while it is open.
 */
#include "selaus_fixture.h"

#include "core/asetukset_form_code.h"
#include "core/tiedostonkasittely.h"
#include "main/VelaButton.h"
#include "support/test_home.h"

#include <QListWidget>
#include <QTest>
#include <functional>

using qlt::test::Kortti;
using qlt::test::SelausTest;
using qlt::test::scripted;

namespace {

using Asetin = std::function<void(TKortti &, const QString &)>;

// A list of the dummy card and one card per value, the value set by aseta.
TOmaList lista_arvoista(const QStringList &arvot, const Asetin &aseta)
{
    // The dummy card goes in first, in the slot where jarjesta_lista keeps it.
    TOmaList l;
    l.add(luo_nollakortti());
    for (const QString &a : arvot) {
        auto k = std::make_unique<TKortti>();
        // Naming each card "card " plus its value lets tests that set some other field get the
        // value back with nimi.mid(5).
        k->nimi = QStringLiteral("card ") + a;
        aseta(*k, a);
        l.add(std::move(k));
    }
    return l;
}

QStringList arvot(const TOmaList &l, const std::function<QString(const TKortti &)> &lue, qsizetype alku = 1)
{
    // By default index 0 is skipped, so the dummy card never appears in the compared values.
    QStringList out;
    for (qsizetype i = alku; i < l.count(); ++i)
        out << lue(l.at(i));
    return out;
}

const Asetin aseta_nimi = [](TKortti &k, const QString &a) { k.nimi = a; };
const Asetin aseta_id = [](TKortti &k, const QString &a) { k.kasetilla = a; };
const auto lue_nimi = [](const TKortti &k) { return k.nimi; };
const auto lue_id = [](const TKortti &k) { return k.kasetilla; };

} // namespace

TEST(SortRules, TextKeysCompareWindows1252BytesUnsigned)
{
    struct Tapaus {
        QString ensin, sitten;
    };
    // Text is compared byte by byte in Windows-1252 as unsigned values, so every capital comes
    // before every small letter: 'Z' is 0x5A and 'a' is 0x61.
    const Tapaus tapaukset[] = {
        {QStringLiteral("Zorro"), QStringLiteral("alien")},
        {QStringLiteral("Alien"), QStringLiteral("Alien 2")},                  // a proper prefix first
        {QStringLiteral("\u0160ogun"), QStringLiteral("\u00C4iti")},           // Š 0x8A before Ä 0xC4
        {QStringLiteral("\u20AC uro"), QStringLiteral("\u00E9t\u00E9")},       // € 0x80 before é 0xE9
        {QStringLiteral("\u03A9mega"), QStringLiteral("Alpha")},               // no byte: counts as "?"
        {QStringLiteral("zebra"), QStringLiteral("\u00C4iti")},                // z 0x7A before Ä
    };
    for (const Tapaus &t : tapaukset) {
        // The values go in reversed, so every case needs the sort to move them.
        TOmaList l = lista_arvoista({t.sitten, t.ensin}, aseta_nimi);
        jarjesta_lista(l, 0, false);
        EXPECT_EQ(arvot(l, lue_nimi), (QStringList{t.ensin, t.sitten})) << t.ensin.toStdString();
        // The dummy card, recognisable by its tape ID "##", stays first.
        EXPECT_EQ(l.at(0).kasetilla, QStringLiteral("##"));
    }
}

TEST(SortRules, EveryKeyReadsItsOwnField)
{
    struct Tapaus {
        int avain;
        Asetin aseta;
        QStringList sisaan, ulos;
    };
    // Runtimes compare as minutes ("1h 30min" is 90, so it comes before 95 and 100). Position,
    // year and grade compare as numbers, and an empty value sorts first. Every other key compares
    // as text.
    const Tapaus tapaukset[] = {
        {2, [](TKortti &k, const QString &a) { k.luokitus = a; }, {"War", "Drama"}, {"Drama", "War"}},
        {3, [](TKortti &k, const QString &a) { k.kesto = a; }, {"100 min", "1h 30min", "95 min"}, {"1h 30min", "95 min", "100 min"}},
        {4, [](TKortti &k, const QString &a) { k.paanayttelijat = a; }, {"b", "a"}, {"a", "b"}},
        {5, [](TKortti &k, const QString &a) { k.ohjaaja = a; }, {"b", "a"}, {"a", "b"}},
        {6, [](TKortti &k, const QString &a) { k.maa = a; }, {"USA", "UK"}, {"UK", "USA"}},
        {7, [](TKortti &k, const QString &a) { k.sijainti = a; }, {"10", "9", ""}, {"", "9", "10"}},
        {8, [](TKortti &k, const QString &a) { k.lainassa = a; }, {"Matti", ""}, {"", "Matti"}},
        {9, [](TKortti &k, const QString &a) { k.formaatti = a; }, {"VHS", "DVD"}, {"DVD", "VHS"}},
        {10, [](TKortti &k, const QString &a) { k.vuosi = a; }, {"1999", "", "1980"}, {"", "1980", "1999"}},
        {11, [](TKortti &k, const QString &a) { k.varit = a; }, {"b", "a"}, {"a", "b"}},
        {12, [](TKortti &k, const QString &a) { k.lisatieto[0] = a; }, {"b", "a"}, {"a", "b"}},
        {13, [](TKortti &k, const QString &a) { k.aani = a; }, {"b", "a"}, {"a", "b"}},
        {14, [](TKortti &k, const QString &a) { k.arvosana = a; }, {"10", "2", "7"}, {"2", "7", "10"}},
    };
    for (const Tapaus &t : tapaukset) {
        TOmaList l = lista_arvoista(t.sisaan, t.aseta);
        jarjesta_lista(l, t.avain, false);
        // The input value is read back from the name, because the field being sorted is not always
        // nimi.
        EXPECT_EQ(arvot(l, [](const TKortti &k) { return k.nimi.mid(5); }), t.ulos) << "key " << t.avain;
    }
}

TEST(SortRules, RuntimesAndTapeIdParts)
{
    // kesto2int counts hours as 60 minutes each and adds the minutes; text with no number gives 0.
    const std::pair<const char *, int> kestot[] = {
        {"1h 30min", 90}, {"95 min", 95}, {"100", 100}, {"", 0}, {"abc", 0}, {"2h", 120},
    };
    for (const auto &[teksti, min] : kestot)
        EXPECT_EQ(kesto2int(QString::fromUtf8(teksti)), min) << teksti;
    // kirjainosa is the part before the first digit, and numero_osa is the digits that follow it;
    // trailing text is ignored. So "B-7x" gives "B-" and 7, and "12A" gives "" and 12.
    const std::tuple<const char *, const char *, int> osat[] = {
        {"DVD10", "DVD", 10}, {"12A", "", 12}, {"A", "", 0}, {"", "", 0}, {"B-7x", "B-", 7},
    };
    for (const auto &[id, kirjaimet, numero] : osat) {
        EXPECT_EQ(kirjainosa(QString::fromUtf8(id)), QString::fromUtf8(kirjaimet)) << id;
        EXPECT_EQ(numero_osa(QString::fromUtf8(id)), numero) << id;
    }
}

TEST(SortRules, TapeIdsOrderByTheirRule)
{
    TOmaList l = lista_arvoista({"10", "DVD10", "", "2", "A", "1", "DVD2"}, aseta_id);
    jarjesta_lista(l, 1, false);
    // An empty ID comes first. IDs starting with letters come next, ordered by their letters and
    // then by number, so DVD2 comes before DVD10. Plain numbers come last, ordered by value.
    EXPECT_EQ(arvot(l, lue_id), (QStringList{"", "A", "DVD2", "DVD10", "1", "2", "10"}));

    TOmaList kaksi = lista_arvoista({"12A", "5"}, aseta_id);
    jarjesta_lista(kaksi, 1, false);
    EXPECT_EQ(arvot(kaksi, lue_id), (QStringList{"5", "12A"}));

    // When tape IDs are equal, the position decides the order. vertaa_kasetilla is negative when
    // the first card belongs before the second.
    TOmaList paikat = lista_arvoista({"2", "1"}, [](TKortti &k, const QString &a) {
        k.kasetilla = QStringLiteral("5");
        k.sijainti = a;
    });
    jarjesta_lista(paikat, 1, false);
    EXPECT_EQ(arvot(paikat, [](const TKortti &k) { return k.sijainti; }), (QStringList{"1", "2"}));
    EXPECT_LT(vertaa_kasetilla(paikat.at(1), paikat.at(2)), 0);
}

// The tape-ID comparison is no order (5 < 12A < DVD2 < 5): the result is the
// one the list's own quicksort leaves, with the dummy card taking part.
TEST(SortRules, CyclicTapeIdsComeOutAsTheQuicksortLeavesThem)
{
    const std::pair<QStringList, QStringList> tapaukset[] = {
        {{"5", "12A", "DVD2"}, {"DVD2", "5", "12A"}},
        {{"DVD2", "12A", "5"}, {"12A", "DVD2", "5"}},
        {{"12A", "DVD2", "5"}, {"5", "12A", "DVD2"}},
    };
    for (const auto &[sisaan, ulos] : tapaukset) {
        TOmaList l = lista_arvoista(sisaan, aseta_id);
        jarjesta_lista(l, 1, false);
        EXPECT_EQ(arvot(l, lue_id), ulos) << sisaan.join(u',').toStdString();
        // The dummy card also takes part in the quicksort's comparisons, yet it still ends up
        // first.
        EXPECT_EQ(l.at(0).nimi, QString::fromUtf16(kNollakorttiNimi));
    }
}

TEST(SortRules, DescendingIsTheExactReverseTiesIncluded)
{
    for (int avain = 0; avain < kLajitteluavaimia; ++avain) {
        const QStringList sisaan = {"b", "a", "c", "a", "b", "a"};
        // Every field gets the same value, so each key sees the same ties. The numeric fields get
        // 1, 2 or 3, so a, b and c keep the same order there.
        auto aseta = [](TKortti &k, const QString &a) {
            k.nimi = k.kasetilla = k.luokitus = k.kesto = k.paanayttelijat = k.ohjaaja = k.maa = k.lainassa
                = k.formaatti = k.varit = k.aani = a;
            k.lisatieto[0] = a;
            k.sijainti = k.vuosi = k.arvosana = a == u"a" ? "1" : a == u"b" ? "2" : "3";
        };
        TOmaList nouseva = lista_arvoista(sisaan, aseta);
        TOmaList laskeva = lista_arvoista(sisaan, aseta);
        // Ties are told apart by their position in the input.
        for (qsizetype i = 1; i < nouseva.count(); ++i)
            nouseva[i].imdb_koodi = laskeva[i].imdb_koodi = QString::number(i);
        jarjesta_lista(nouseva, avain, false);
        // Descending must be the exact reverse of ascending, equal cards included, not just sorted
        // by the opposite comparison.
        jarjesta_lista(laskeva, avain, true);
        QStringList odotettu = arvot(nouseva, [](const TKortti &k) { return k.imdb_koodi; });
        std::reverse(odotettu.begin(), odotettu.end());
        EXPECT_EQ(arvot(laskeva, [](const TKortti &k) { return k.imdb_koodi; }), odotettu) << "key " << avain;
        EXPECT_EQ(laskeva.at(0).kasetilla, QStringLiteral("##"));
    }
}

// A real card with the dummy card's tape and position stays a real card.
TEST(SortRules, DummyCardIsKnownByIdentity)
{
    // The middle card copies the dummy card's "##" tape ID and position, so only object identity
    // can tell the two apart.
    TOmaList l = lista_arvoista({"b", "##", "a"}, [](TKortti &k, const QString &a) {
        k.nimi = a;
        k.kasetilla = k.sijainti = a == u"##" ? a : QString();
    });
    const TKortti *nolla = &l.at(0);
    for (bool laskeva : {false, true}) {
        jarjesta_lista(l, 0, laskeva);
        // The same object stays at index 0 in both directions, and no card is lost or duplicated.
        EXPECT_EQ(&l.at(0), nolla);
        EXPECT_EQ(l.count(), 4);
        EXPECT_TRUE(arvot(l, lue_nimi).contains(QStringLiteral("##")));
    }
    // No key: only the direction and the dummy card.
    TOmaList ilman = lista_arvoista({"b", "a", "c"}, aseta_nimi);
    // With key −1, descending reverses the input order: b, a, c becomes c, a, b.
    jarjesta_lista(ilman, -1, true);
    EXPECT_EQ(arvot(ilman, lue_nimi), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(ilman.at(0).kasetilla, QStringLiteral("##"));
    EXPECT_EQ(scripted().shown().size(), 0u);
}

TEST(SortRules, FifteenLabelsWithoutColonsOrLineBreaks)
{
    // The English texts are loaded so the labels can be compared as literal strings.
    qlt::test::lataa_englanti();
    ASSERT_EQ(lajitteluavainten_tekstit().size(), 15u);
    EXPECT_EQ(lajitteluavaimen_nimi(1), QStringLiteral("Tape/Disc ID"));
    EXPECT_EQ(lajitteluavaimen_nimi(0), QStringLiteral("Name"));
    // Index 15 is past the last key and gives an empty name.
    EXPECT_EQ(lajitteluavaimen_nimi(15), QString());
}

// ---------------------------------------------------------------- the window

TEST_F(SelausTest, SortMarksTheCollectionAndKeepsTheShownCardSelected)
{
    kortit({{"Charlie", "3"}, {"alpha", "1"}, {"Bravo", "2"}});
    // Index 0 is the dummy card, so card 1 is Charlie.
    nykyinen_kortti = 1; // Charlie
    form->updatefields();
    nayta_lista();
    ASSERT_TRUE(lista->isVisible());
    sort->jarjesta(0, false);
    EXPECT_TRUE(korttilista.muutettu);
    // Ordering by bytes puts the capitalised names before "alpha". The shown card, Charlie, moves
    // to index 2, and both the current index and the list row follow it.
    EXPECT_EQ(arvot(korttilista, lue_nimi), (QStringList{"Bravo", "Charlie", "alpha"}));
    EXPECT_EQ(nykyinen_kortti, 2);
    EXPECT_EQ(lista->solu(2, 1), QStringLiteral("Bravo"));
    EXPECT_EQ(lista->Row(), 2);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (3 cards)"));

    // Descending by tape ID reverses the cards to 3, 2, 1, and the current index again follows
    // Charlie.
    sort->jarjesta(1, true);
    EXPECT_EQ(arvot(korttilista, lue_id), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(korttilista[nykyinen_kortti].nimi, QStringLiteral("Charlie"));
    EXPECT_EQ(lista->solu(2, 3), QStringLiteral("alpha"));
}

TEST_F(SelausTest, SortButtonWaitsForAFieldAndTheHeadingBlinks)
{
    kortit({{"b"}, {"a"}});
    sort->aseta_tekstivarit(Qt::black, Qt::red);
    sort->Jarjesta_button->setEnabled(false);
    sort->show();
    const QColor alku = sort->valitse_kentta_panel->palette().color(QPalette::WindowText);
    // While no field is chosen, each timer tick switches the heading between the two colours set
    // above and leaves the Sort button disabled.
    sort->Timer1Timer();
    EXPECT_FALSE(sort->Jarjesta_button->isEnabled());
    const QColor vilkku = sort->valitse_kentta_panel->palette().color(QPalette::WindowText);
    EXPECT_NE(alku, vilkku);
    sort->Timer1Timer();
    EXPECT_EQ(sort->valitse_kentta_panel->palette().color(QPalette::WindowText), alku);

    // A click on a disabled button sorts nothing.
    QTest::mouseClick(sort->Jarjesta_button, Qt::LeftButton);
    EXPECT_FALSE(korttilista.muutettu);

    // Clicking the first field's row selects a field; the next tick then enables the button and
    // stops the timer.
    QTest::mouseClick(sort->Jarjesta_Listbox->viewport(), Qt::LeftButton, {},
                      sort->Jarjesta_Listbox->visualItemRect(sort->Jarjesta_Listbox->item(0)).center());
    sort->Timer1Timer();
    EXPECT_TRUE(sort->Jarjesta_button->isEnabled());
    EXPECT_FALSE(sort->Timer1->isActive());
    QTest::mouseClick(sort->Jarjesta_button, Qt::LeftButton);
    // A successful sort closes the window.
    EXPECT_FALSE(sort->isVisible());
    EXPECT_EQ(arvot(korttilista, lue_nimi), (QStringList{"a", "b"}));
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("b")); // the shown card stays shown

    // Re-texting clears the field and selects ascending.
    sort->sort_by->setCurrentRow(1);
    kieli.paivita_ikkunat();
    EXPECT_TRUE(sort->Jarjesta_Listbox->selectedItems().isEmpty());
    EXPECT_EQ(sort->sort_by->currentRow(), 0);
    EXPECT_EQ(sort->Jarjesta_Listbox->count(), 15);
    EXPECT_EQ(sort->Jarjesta_Listbox->item(1)->text(), QStringLiteral("Tape/Disc ID"));
}

TEST_F(SelausTest, F4OpensTheSortWindowWithItsButtonDisabled)
{
    bool nappi_kaytossa = true;
    // The callback runs while the dialog is open modally; it records the button state and closes
    // the dialog with result 0.
    scripted().answerModal([&](QDialog &d) {
        nappi_kaytossa = sort->Jarjesta_button->isEnabled();
        EXPECT_EQ(&d, sort.get());
        return 0;
    });
    nappain(Qt::Key_F4);
    EXPECT_EQ(scripted().count(qlt::test::Shown::Modal), 1);
    EXPECT_FALSE(nappi_kaytossa);
}

TEST_F(SelausTest, TheSortWindowWorksFromTheKeyboard)
{
    // Names and tape IDs are in opposite orders, so the result shows that the tape-ID key was
    // used: ascending gives alpha, Bravo, Charlie.
    const QStringList alussa{"Charlie", "alpha", "Bravo"};
    struct Case {
        const char *name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; // after the field is chosen
        const char *lastFocus; // the widget that takes the last key
        bool sorted;
        QStringList order;
    };
    const Qt::KeyboardModifiers ei = Qt::NoModifier;
    const Case cases[] = {
        {"Enter in the field list sorts ascending", {{Qt::Key_Return, ei}}, "Jarjesta_Listbox", true,
         {"alpha", "Bravo", "Charlie"}},
        {"descending by the arrows, keypad Enter",
         {{Qt::Key_Tab, ei}, {Qt::Key_Down, ei}, {Qt::Key_Enter, Qt::KeypadModifier}}, "sort_by", true,
         {"Charlie", "Bravo", "alpha"}},
        {"Space on the focused Sort button", {{Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Space, ei}},
         "Jarjesta_button", true, {"alpha", "Bravo", "Charlie"}},
        {"Space on the focused Cancel button",
         {{Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Space, ei}}, "peruuta_button", false, alussa},
        {"Enter on the focused Cancel button",
         {{Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Return, ei}}, "peruuta_button", false, alussa},
        {"Shift+Tab from Cancel back to Sort, Enter",
         {{Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Tab, ei}, {Qt::Key_Backtab, Qt::ShiftModifier},
          {Qt::Key_Return, ei}},
         "Jarjesta_button", true, {"alpha", "Bravo", "Charlie"}},
        {"Esc after choosing field and direction", {{Qt::Key_Tab, ei}, {Qt::Key_Down, ei}, {Qt::Key_Escape, ei}},
         "sort_by", false, alussa},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kortit({{"Charlie", "3"}, {"alpha", "1"}, {"Bravo", "2"}});
        // Re-texting resets the window between cases: no field is selected and the direction is
        // ascending.
        kieli.paivita_ikkunat(); // no field chosen, ascending
        int tulos = -1;
        scripted().answerModal([&](QDialog &d) {
            // The dialog is activated so that key clicks go to its focus widget.
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            EXPECT_EQ(QApplication::focusWidget(), sort->Jarjesta_Listbox);
            // Down from the first field to the tape ID.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            EXPECT_EQ(sort->Jarjesta_Listbox->currentRow(), 1);
            for (size_t i = 0; i < c.keys.size(); ++i) {
                QWidget *kohde = QApplication::focusWidget();
                // The focus widget is checked before the last key. This confirms the tab order
                // that the cases rely on: field list, direction, Sort, Cancel.
                if (i + 1 == c.keys.size()) {
                    EXPECT_EQ(kohde ? kohde->objectName() : QString(), QString::fromLatin1(c.lastFocus));
                }
                QTest::keyClick(kohde, c.keys[i].first, c.keys[i].second);
            }
            // The dialog is given up to 2 seconds to close, and its result shows whether it was
            // accepted.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000)) << "the window closed";
            tulos = d.result();
            return tulos;
        });
        nappain(Qt::Key_F4);
        EXPECT_EQ(tulos, c.sorted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(arvot(korttilista, lue_nimi), c.order);
        EXPECT_EQ(korttilista.muutettu, c.sorted);
        EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Charlie")) << "the shown card stays shown";
    }
}

TEST_F(SelausTest, SavingSortsByTapeIdAndLargeCollectionsByName)
{
    asetukset_form().tallenna_sortattuna.set(true);
    // With sorted saving on and SaveSortBy 1, saving sorts the cards by tape ID first.
    asetukset_form().asetukset.SaveSortBy = 1;
    kortit({{"a", "2"}, {"b", "1"}});
    tallenna_tiedosto(qlt::test::homeFile(QStringLiteral("pieni.qlt")), korttilista, false);
    EXPECT_EQ(arvot(korttilista, lue_id), (QStringList{"1", "2"}));

    tyhjenna_lista();
    // The 1501 cards are named n1501 down to n0001, with tape IDs 0 to 1500. Tape order would put
    // n1501 first, so finding n0001 first shows that this collection was sorted by name.
    for (int i = 0; i < 1501; ++i) {
        TKortti &k = qlt::test::lisaa_kortti(QStringLiteral("n%1").arg(1501 - i, 4, 10, QLatin1Char('0')));
        k.kasetilla = QString::number(i);
    }
    tallenna_tiedosto(qlt::test::homeFile(QStringLiteral("iso.qlt")), korttilista, false);
    EXPECT_EQ(korttilista.at(1).nimi, QStringLiteral("n0001"));
    EXPECT_EQ(korttilista.at(1501).nimi, QStringLiteral("n1501"));
}

TEST_F(SelausTest, LabelPopupSortsByTheKeyAndDirectionItGives)
{
    kortit({{"a", "1"}, {"b", "3"}, {"c", "2"}});
    ASSERT_TRUE(form->jarjesta_kentan_mukaan);
    // Direction 1 sorts descending and also sets the sort window's direction row, so the window
    // matches the sort just done.
    EXPECT_TRUE(form->jarjesta_kentan_mukaan(1, 1));
    EXPECT_EQ(arvot(korttilista, lue_id), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(sort->sort_by->currentRow(), 1);
    // No key: the direction alone, and the caller is told.
    EXPECT_FALSE(form->jarjesta_kentan_mukaan(-1, 0));
    EXPECT_EQ(arvot(korttilista, lue_id), (QStringList{"3", "2", "1"}));
    EXPECT_TRUE(korttilista.muutettu);
}
