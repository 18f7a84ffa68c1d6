#include "selaus_fixture.h"

#include "platform/delphi.h"

#include "core/tiedostonkasittely.h"
#include "main/VelaButton.h"
#include "platform/qt_interaction.h"
#include "support/test_home.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

using qlt::test::Kortti;
using qlt::test::SelausTest;
using qlt::test::scripted;
using qlt::test::Shown;

namespace {

void kirjain(QWidget *w, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

} // namespace

TEST_F(SelausTest, RowsShowTheCardsWithTheLentSuffix)
{
    kortit({{"Alien", "1", "1", "Sci-Fi"}, {"Heat", "1", "2", "Crime", "Matti, Lent 1.1.2020"}});
    nayta_lista();
    ASSERT_TRUE(lista->isVisible());
    EXPECT_EQ(lista->RowCount(), 3);
    const QString odotettu[2][4] = {{"1", "1", "Alien", "Sci-Fi"}, {"1", "2", "Heat (Lent)", "Crime"}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(lista->solu(c, r), odotettu[r - 1][c]) << r << "," << c;
    const QStringList otsikot = {"ID", "No.", "Name", "Genre"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(lista->malli->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), otsikot[c]);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (2 cards)"));
    EXPECT_EQ(lista->Row(), 1);
    EXPECT_FALSE(lista->hakutulos_lista());

    // A click on a row shows its card once.
    QTest::mouseClick(lista->ListaGrid->viewport(), Qt::LeftButton, {},
                      lista->ListaGrid->visualRect(lista->malli->index(1, 0)).center());
    EXPECT_EQ(nykyinen_kortti, 2);
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Heat"));
}

TEST_F(SelausTest, TypeAheadFindsNamesAndForgetsAfterFiveTicks)
{
    kortit({{"Alien"}, {"Matrix"}, {"Mad Max"}, {"Terminator", "", "", "", "Liisa"}, {"\u00C4iti"}, {"mat"}});
    nayta_lista();
    QWidget *g = lista->ListaGrid;
    kirjain(g, u'm');
    EXPECT_EQ(lista->Row(), 2);
    EXPECT_EQ(nykyinen_kortti, 2);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Quick search: m"));
    kirjain(g, u'a');
    kirjain(g, u'd');
    EXPECT_EQ(pikahaku, QStringLiteral("mad"));
    EXPECT_EQ(lista->Row(), 3);
    for (int i = 0; i < 4; ++i)
        lista->Timer1Timer();
    EXPECT_EQ(pikahaku, QStringLiteral("mad"));
    lista->Timer1Timer();
    EXPECT_TRUE(pikahaku.isEmpty());
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (6 cards)"));
    kirjain(g, u't');
    EXPECT_EQ(lista->Row(), 4); // t, not "madt"; the lent suffix does not matter
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Terminator"));

    QTest::keyClick(g, Qt::Key_Backspace);
    EXPECT_TRUE(pikahaku.isEmpty());
    kirjain(g, QChar(0xE4)); // ä extends
    EXPECT_EQ(pikahaku, QString(QChar(0xE4)));
    EXPECT_EQ(lista->Row(), 5);
    kirjain(g, QChar(0xC4)); // Ä empties
    EXPECT_TRUE(pikahaku.isEmpty());
    kirjain(g, u'-');
    EXPECT_TRUE(pikahaku.isEmpty());

    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_FALSE(lista->isVisible());
}

TEST_F(SelausTest, FindNextScansDownFromTheSelectedRowOnly)
{
    kortit({{"Alien"}, {"Aliens"}, {"Heat"}});
    nayta_lista();
    QTest::mouseClick(lista->Etsi_button, Qt::LeftButton);
    EXPECT_TRUE(lista->etsi_edit->isVisible());
    EXPECT_FALSE(lista->Poista_button->isVisible());
    QTest::keyClicks(lista->etsi_edit, "ALIEN");
    QTest::keyClick(lista->etsi_edit, Qt::Key_Return);
    EXPECT_FALSE(lista->etsi_edit->isVisible());
    EXPECT_TRUE(lista->Poista_button->isVisible());
    EXPECT_EQ(lista->Row(), 2);
    EXPECT_EQ(scripted().beeps(), 0);

    // From the last hit nothing is found: a beep and the notice, no wrap.
    bool ilmoitus = false;
    QTimer::singleShot(0, lista.get(), [&] { ilmoitus = lista->not_found_label->isVisible(); });
    QTest::mouseClick(lista->Seuraava_button, Qt::LeftButton);
    EXPECT_TRUE(ilmoitus);
    EXPECT_EQ(scripted().beeps(), 1);
    EXPECT_EQ(lista->Row(), 2);
    EXPECT_FALSE(lista->not_found_label->isVisible());
    EXPECT_TRUE(lista->Seuraava_button->isVisible());
}

TEST_F(SelausTest, TopRowRulesAtBothEndsOfALongList)
{
    numeroidut(100);
    nayta_lista();
    struct Tapaus {
        bool iso;
        int rivi, ylin;
    };
    const Tapaus tapaukset[] = {
        {true, 100, 74}, {true, 1, 1}, {true, 50, 36}, {true, 15, 1}, {true, 88, 74}, {true, 87, 73},
        {false, 100, 72}, {false, 86, 72}, {false, 40, 26},
    };
    for (const Tapaus &t : tapaukset) {
        if (t.iso)
            lista->iso_lista();
        else
            lista->minilista();
        QApplication::processEvents();
        lista->valitse_listan_entry(t.rivi);
        EXPECT_EQ(lista->Row(), t.rivi);
        EXPECT_EQ(lista->TopRow(), t.ylin) << (t.iso ? "big " : "mini ") << t.rivi;
        EXPECT_EQ(nykyinen_kortti, t.rivi);
    }

    // A row beyond the list: the error, a rebuilt list, the card unchanged.
    lista->valitse_listan_entry(101);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("The list was out of date and has been rebuilt. Please choose the row again."));
    EXPECT_EQ(nykyinen_kortti, 40);

    // The wheel does not scroll the list.
    const int ylin = lista->TopRow();
    QWidget *vp = lista->ListaGrid->viewport();
    QWheelEvent e(QPointF(10, 10), vp->mapToGlobal(QPoint(10, 10)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
    EXPECT_EQ(lista->TopRow(), ylin);
}

TEST_F(SelausTest, RemoveDeletesTheRowsCardOnlyAfterYesAndEscKeepsIt)
{
    kortit({{"A"}, {"B"}, {"C"}});
    nayta_lista();
    lista->valitse_listan_entry(2);
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton); // No
    EXPECT_EQ(korttilista.count(), 4);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Delete this card?\n\nB"));
    scripted().answerEscapeThenYes();
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton); // Esc is No here
    EXPECT_EQ(korttilista.count(), 4);
    EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";

    scripted().answer(qlt::mrYes);
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton);
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("A"));
    EXPECT_EQ(korttilista[2].nimi, QStringLiteral("C"));
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(lista->RowCount(), 3);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (2 cards)"));

    // Without a selection nothing is asked.
    lista->ListaGrid->selectionModel()->clearCurrentIndex();
    const size_t kysymyksia = scripted().shown().size();
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton);
    EXPECT_EQ(scripted().shown().size(), kysymyksia);

    // The only card leaves one new empty card, shown as card 1.
    kortit({{"Only"}});
    nayta_lista();
    lista->valitse_listan_entry(1);
    scripted().answer(qlt::mrYes);
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton);
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_TRUE(korttilista[1].nimi.isEmpty());
    EXPECT_EQ(korttilista[0].kasetilla, QStringLiteral("##"));
    EXPECT_EQ(nykyinen_kortti, 1);
}

// The real box: Esc closes the delete question as its No, and every card stays.
TEST_F(SelausTest, ARealEscAtTheDeleteQuestionKeepsTheCard)
{
    kortit({{"A"}, {"B"}});
    nayta_lista();
    lista->valitse_listan_entry(2);
    korttilista.muutettu = false;
    qlt::QtInteraction real;
    bool closedByEsc = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        QApplication::processEvents();
        closedByEsc = !box->isVisible();
        if (!closedByEsc)
            box->button(QMessageBox::Yes)->click();
    });
    qlt::setUi(&real);
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton);
    qlt::setUi(&scripted());
    EXPECT_TRUE(closedByEsc);
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[2].nimi, QStringLiteral("B"));
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(SelausTest, PrintAsksFirst)
{
    int tulostettu = 0;
    lista->tulosta_lista = [&] { ++tulostettu; };
    nayta_lista();
    QTest::mouseClick(lista->tulosta_button, Qt::LeftButton);
    EXPECT_EQ(tulostettu, 0);
    scripted().answerEscapeThenYes();
    QTest::mouseClick(lista->tulosta_button, Qt::LeftButton); // Esc is No here
    EXPECT_EQ(tulostettu, 0);
    EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
    scripted().answer(qlt::mrYes);
    QTest::mouseClick(lista->tulosta_button, Qt::LeftButton);
    EXPECT_EQ(tulostettu, 1);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Print the list of all movies?"));
}

TEST_F(SelausTest, ResultsSurviveAnotherCollectionWithoutShowingAnOldCard)
{
    kortit({{"Alien", "1"}, {"Heat", "2"}, {"Aliens", "3"}});
    nayta_lista(); // already shown when the results come
    ASSERT_TRUE(lista->Poista_button->isVisible());
    etsi->hakusanat_edit->setText(QStringLiteral("alien"));
    etsi->aloita_haku();
    ASSERT_TRUE(lista->isVisible());
    EXPECT_TRUE(lista->hakutulos_lista());
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (2 cards)"));
    EXPECT_FALSE(lista->Poista_button->isVisible());
    EXPECT_FALSE(lista->tulosta_button->isVisible());
    // A find with the find box keeps them hidden.
    QTest::mouseClick(lista->Etsi_button, Qt::LeftButton);
    QTest::keyClicks(lista->etsi_edit, "aliens");
    QTest::keyClick(lista->etsi_edit, Qt::Key_Return);
    EXPECT_FALSE(lista->Poista_button->isVisible());
    EXPECT_TRUE(lista->Seuraava_button->isVisible());

    // Storing the shown card updates its row in place.
    form->lainassa_kentta->setText(QStringLiteral("Liisa, Lent 1.1.2020"));
    form->dosavefields();
    EXPECT_EQ(lista->solu(2, lista->Row()), QStringLiteral("Aliens ") + kieli.hae("List.Lent"));

    // The List button asks which list; the results stay without removal and printing.
    scripted().answerModal([](QDialog &d) {
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("hakutulos")), Qt::LeftButton);
        return d.result();
    });
    nayta_lista();
    ASSERT_TRUE(lista->isVisible());
    EXPECT_TRUE(lista->hakutulos_lista());
    EXPECT_FALSE(lista->Poista_button->isVisible());
    EXPECT_FALSE(lista->tulosta_button->isVisible());
    EXPECT_TRUE(lista->Sulje_Button->isVisible());

    lista->close();
    // Another collection replaces every card.
    kortit({{"Zulu", "9"}, {"Yankee", "8"}});
    scripted().answerModal([](QDialog &d) {
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("hakutulos")), Qt::LeftButton);
        return d.result();
    });
    nayta_lista();
    EXPECT_TRUE(lista->isVisible());
    ASSERT_GE(nykyinen_kortti, 1);
    ASSERT_LT(nykyinen_kortti, korttilista.count());
    EXPECT_TRUE(form->nimi_kentta->text() == u"Zulu" || form->nimi_kentta->text() == u"Yankee");

    // All cards instead: the list is rebuilt.
    lista->close();
    scripted().answerModal([](QDialog &d) {
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("kaikki")), Qt::LeftButton);
        return d.result();
    });
    nayta_lista();
    EXPECT_FALSE(lista->hakutulos_lista());
    EXPECT_EQ(lista->solu(2, 1), QStringLiteral("Zulu"));
}

// A row shows its own card's texts as they are when painted, found by the
// card's identity wherever the card now stands, until the list is built again;
// a card that left the collection is never read.
TEST_F(SelausTest, RowsFollowTheirOwnCardsUntilTheListIsBuiltAgain)
{
    numeroidut(60);
    nayta_lista();
    lista->valitse_listan_entry(40);
    ASSERT_EQ(nykyinen_kortti, 40);
    const int ylin = lista->TopRow();
    ASSERT_GT(ylin, 1);

    // The collection changes under the rows: the last card moves first, one
    // card is lent, another is deleted.
    korttilista.move(60, 1);
    korttilista[3].lainassa = QStringLiteral("Liisa, Lent 1.1.2020");
    ASSERT_EQ(korttilista[4].nimi, QStringLiteral("Movie 003"));
    const quint64 poistettu = korttilista[4].tunniste;
    korttilista.take(4).reset();
    lista->ListaGrid->viewport()->repaint();

    struct Tapaus {
        int rivi;
        const char *id, *nimi;
    };
    for (const Tapaus &t : {Tapaus{1, "1", "Movie 001"}, Tapaus{2, "2", "Movie 002 (Lent)"}, Tapaus{3, "", ""},
                            Tapaus{59, "59", "Movie 059"}, Tapaus{60, "60", "Movie 060"}}) {
        SCOPED_TRACE(t.rivi);
        EXPECT_EQ(lista->solu(0, t.rivi), QString::fromUtf8(t.id));
        EXPECT_EQ(lista->solu(2, t.rivi), QString::fromUtf8(t.nimi));
    }
    EXPECT_EQ(lista->rivin_kortti(3), poistettu);
    EXPECT_EQ(lista->RowCount(), 61);

    // Built again, the rows are the collection's order; the chosen row and the
    // top row stay, and the rebuild shows no card.
    const QString nimi = form->nimi_kentta->text();
    lista->tee_lista();
    EXPECT_EQ(lista->RowCount(), 60);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Card list (59 cards)"));
    for (const Tapaus &t : {Tapaus{1, "60", "Movie 060"}, Tapaus{3, "2", "Movie 002 (Lent)"}, Tapaus{4, "4", "Movie 004"},
                            Tapaus{59, "59", "Movie 059"}}) {
        SCOPED_TRACE(t.rivi);
        EXPECT_EQ(lista->solu(0, t.rivi), QString::fromUtf8(t.id));
        EXPECT_EQ(lista->solu(2, t.rivi), QString::fromUtf8(t.nimi));
        EXPECT_EQ(lista->rivin_kortti(t.rivi), korttilista[t.rivi].tunniste);
    }
    EXPECT_EQ(lista->Row(), 40);
    EXPECT_EQ(lista->TopRow(), ylin);
    EXPECT_EQ(nykyinen_kortti, 40);
    EXPECT_EQ(form->nimi_kentta->text(), nimi);
    EXPECT_FALSE(lista->hakutulos_lista());
}

TEST_F(SelausTest, PickerCollectsTapeIdsAndQuotedNames)
{
    kortit({{"Alien", "7"}, {"Nameless tape", ""}, {"Odd", "A 1"}, {"Say \"hi\"", ""}});
    int valittu = 0;
    scripted().answerModal([&](QDialog &d) {
        EXPECT_TRUE(lista->lainaustila);
        EXPECT_TRUE(lista->iso_lista_kaytossa);
        for (int r = 1; r <= 4; ++r) {
            const QPoint p = lista->ListaGrid->visualRect(lista->malli->index(r - 1, 0)).center();
            QTest::mouseClick(lista->ListaGrid->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(lista->ListaGrid->viewport(), Qt::LeftButton, {}, p);
            ++valittu;
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(lista->windowTitle(), QStringLiteral("Chosen: 7, \"Nameless tape\", \"A 1\", \"Say \"\"hi\"\"\""));
        QTest::keyClick(lista->ListaGrid, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return 1;
    });
    const QString tulos = lista->valitse_kortit();
    EXPECT_EQ(valittu, 4);
    EXPECT_EQ(tulos, QStringLiteral("7, \"Nameless tape\", \"A 1\", \"Say \"\"hi\"\"\", "));
    EXPECT_FALSE(lista->lainaustila);
}

TEST_F(SelausTest, BigAndMiniGeometry)
{
    lista->iso_lista();
    lista->show();
    EXPECT_EQ(lista->size(), QSize(465, 492));
    EXPECT_EQ(lista->ListaGrid->geometry(), QRect(8, 8, 449, 451));
    EXPECT_EQ(lista->minimumHeight(), 492);
    EXPECT_EQ(lista->maximumHeight(), 492);
    EXPECT_EQ(lista->maximumWidth(), std::max(465, form->width()));
    EXPECT_EQ(lista->ListaGrid->columnWidth(2), 236); // 473 * 0.5 to even
    lista->resize(565, 492);
    EXPECT_EQ(lista->ListaGrid->width(), 549);
    EXPECT_EQ(lista->Sulje_Button->x(), 485);
    EXPECT_EQ(lista->ListaGrid->columnWidth(2), 286);
    EXPECT_EQ(lista->ListaGrid->columnWidth(0), 50); // 41 of 473, widened with the window
    EXPECT_EQ(lista->ListaGrid->columnWidth(3), lista->ListaGrid->viewport()->width() - 50 - 22 - 286);
    EXPECT_EQ(lista->ListaGrid->horizontalHeader()->height(), 16);
    EXPECT_EQ(lista->ListaGrid->editTriggers(), QAbstractItemView::NoEditTriggers);

    lista->minilista();
    EXPECT_EQ(lista->width() + TLista_Form::kKehys, 294);
    EXPECT_EQ(lista->ListaGrid->geometry(), QRect(2, 2, 284, 483));
    EXPECT_EQ(lista->ListaGrid->columnWidth(1), 0);
    EXPECT_EQ(lista->ListaGrid->columnWidth(3), 0);
    for (QPushButton *b : lista->findChildren<QPushButton *>())
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
}

// The genre column of the big list ends at the vertical scroll bar at every
// width the window takes, so a genre too long for it ends in an ellipsis
// instead of running on under the bar.
TEST_F(SelausTest, TheGenreColumnEndsAtTheScrollBarAndALongGenreIsElided)
{
    const char *pitka = "Science fiction, Adventure, Comedy, Drama, Documentary, Western";
    kortit({{"Alien", "1", "1", pitka}, {"Heat", "1", "2", "Crime"}});
    nappain(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->isVisible(); }, 2000));
    ASSERT_TRUE(lista->iso_lista_kaytossa);
    QTableView *g = lista->ListaGrid;
    EXPECT_EQ(g->textElideMode(), Qt::ElideRight);
    for (int leveys : {TLista_Form::kIsoLeveys, 565, lista->maximumWidth()}) {
        SCOPED_TRACE(leveys);
        lista->resize(leveys, lista->height());
        QApplication::processEvents();
        ASSERT_TRUE(g->verticalScrollBar()->isVisible());
        const int loppu = g->columnViewportPosition(3) + g->columnWidth(3);
        EXPECT_EQ(loppu, g->viewport()->width()) << "the last column fills the room beside the bar, no more";
        EXPECT_LE(g->mapTo(lista.get(), QPoint(loppu, 0)).x(), g->verticalScrollBar()->mapTo(lista.get(), QPoint(0, 0)).x());
        const QRect solu = g->visualRect(lista->malli->index(0, 3));
        EXPECT_LE(solu.right(), g->viewport()->rect().right());
        EXPECT_GT(g->fontMetrics().horizontalAdvance(QString::fromUtf8(pitka)), solu.width()) << "the genre is cut here";
    }
}

// The ID column shows every ID whole, in the big and the mini layout, and
// takes its share of a widened window.
TEST_F(SelausTest, TheIdColumnShowsItsIdsWholeAndWidensWithTheWindow)
{
    kortit({{"Alien", "DVD10", "1", "Sci-Fi"}, {"Heat", "DVD11", "1", "Crime"}, {"Coma", "DVD12", "1", "Drama"},
            {"Up", "DVD13", "1", "Comedy"}});
    nappain(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->isVisible(); }, 2000));
    QTableView *g = lista->ListaGrid;
    auto kokonaan = [&] {
        for (int r = 0; r < 4; ++r) {
            const QModelIndex i = lista->malli->index(r, 0);
            EXPECT_GE(g->visualRect(i).width(), g->sizeHintForIndex(i).width()) << i.data().toString().toStdString();
        }
    };
    {
        SCOPED_TRACE("big");
        kokonaan();
    }
    lista->minilista();
    QApplication::processEvents();
    {
        SCOPED_TRACE("mini");
        kokonaan();
    }

    kortit({{"Alien", "7", "1", "Sci-Fi"}});
    lista->iso_lista();
    lista->tee_lista();
    QApplication::processEvents();
    const int kapea = g->columnWidth(0);
    EXPECT_EQ(kapea, TLista_Form::kTunnusLeveys);
    lista->resize(lista->maximumWidth(), lista->height());
    QApplication::processEvents();
    const int odotettu = int(qlt::bankersRound((lista->width() + TLista_Form::kKehys) * 41.0 / 473));
    EXPECT_GT(odotettu, kapea);
    EXPECT_EQ(g->columnWidth(0), odotettu);
    EXPECT_EQ(g->columnViewportPosition(3) + g->columnWidth(3), g->viewport()->width());
}

TEST_F(SelausTest, MiniListDocksLeftOfTheMainWindowAndLeadsIt)
{
    form->move(500, 40);
    QApplication::processEvents();
    QTest::mouseClick(form->List_button, Qt::RightButton);
    QApplication::processEvents();
    ASSERT_TRUE(lista->isVisible());
    EXPECT_FALSE(lista->iso_lista_kaytossa);
    const int w = lista->frameGeometry().width();
    EXPECT_EQ(lista->pos(), QPoint(form->x() - w + 1, form->y()));

    // No room on the left: the list goes to 0 and pushes the main window right.
    lista->close();
    form->move(10, 40);
    QApplication::processEvents();
    QTest::mouseClick(form->List_button, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_EQ(lista->x(), 0);
    EXPECT_EQ(form->x(), w - 1);

    // Moving the docked list drags the main window along.
    lista->move(120, 70);
    lista->seuraa_siirtoa();
    EXPECT_EQ(form->pos(), QPoint(120 + w - 1, 70));
    // Not while the big layout shows its buttons.
    lista->iso_lista();
    lista->move(30, 30);
    lista->seuraa_siirtoa();
    EXPECT_EQ(form->pos(), QPoint(120 + w - 1, 70));
}

TEST_F(SelausTest, EveryCloseGivesTheMainWindowItsInputBack)
{
    nayta_lista();
    const std::function<void()> sulkijat[] = {
        [&] { QTest::mouseClick(lista->Sulje_Button, Qt::LeftButton); },
        [&] { QTest::keyClick(lista->ListaGrid, Qt::Key_Escape); },
        [&] { lista->close(); },
        [&] { QTest::keyClick(lista->ListaGrid, Qt::Key_Return); },
    };
    for (const auto &sulje : sulkijat) {
        lista->show();
        form->setEnabled(false);
        sulje();
        EXPECT_FALSE(lista->isVisible());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(lista->Timer1->isActive());
    }
}

// The List button and F2 bring an open list to the front with its keys, also
// after the user went back to the main window; the first letter typed must
// search the list, not land in a card field.
TEST_F(SelausTest, TheListButtonAndF2GiveAnOpenListTheKeys)
{
    kortit({{"Alien"}, {"Heat"}, {"Vertigo"}});
    const struct {
        const char *tapa;
        std::function<void()> avaa;
    } tavat[] = {
        {"List button", [this] { nayta_lista(); }},
        {"F2", [this] { nappain(Qt::Key_F2); }},
    };
    for (const auto &t : tavat) {
        for (int kerta = 0; kerta < 2; ++kerta) {
            form->activateWindow();
            form->Vuosi_Kentta->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            t.avaa();
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), lista.get()) << t.tapa << kerta;
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_V, Qt::NoModifier);
            EXPECT_EQ(pikahaku, QStringLiteral("v")) << t.tapa << kerta;
            EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Vertigo")) << t.tapa << kerta;
            EXPECT_TRUE(form->Vuosi_Kentta->text().isEmpty()) << t.tapa << kerta;
            pikahaku.clear();
            QTest::keyClick(lista->ListaGrid, Qt::Key_Home);
        }
    }
}

// A click shows the clicked row's card; showing it must not scroll the grid
// under the mouse, or the release (and a shaky hand's move) would pick
// another row than the one shown. Delete then acts on, and names, that card.
TEST_F(SelausTest, AClickedRowIsTheShownCardAndTheOneDeleted)
{
    numeroidut(40);
    nappain(Qt::Key_Home, Qt::ControlModifier);
    nappain(Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_TRUE(lista->isVisible());
    ASSERT_EQ(lista->TopRow(), 1);

    struct Tapaus {
        int rivi;
        int siirto; // pixels the mouse moves between press and release
    };
    // Row 20 is far enough down that showing its card used to scroll the
    // list; row 27 is the last fully shown row.
    for (const Tapaus t : {Tapaus{20, 0}, Tapaus{20, 2}, Tapaus{27, 1}}) {
        SCOPED_TRACE(t.rivi);
        lista->aseta_ylarivi(1);
        QWidget *vp = lista->ListaGrid->viewport();
        const QPoint p = lista->ListaGrid->visualRect(lista->malli->index(t.rivi - 1, 0)).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, p);
        QTest::mouseMove(vp, p + QPoint(0, t.siirto));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, p + QPoint(0, t.siirto));
        QApplication::processEvents();

        EXPECT_EQ(nykyinen_kortti, t.rivi);
        EXPECT_EQ(lista->Row(), t.rivi);
        const QModelIndexList valitut = lista->ListaGrid->selectionModel()->selectedRows();
        ASSERT_EQ(valitut.size(), 1);
        EXPECT_EQ(valitut[0].row() + 1, t.rivi) << "the highlighted row";
    }

    // The question names the card; No keeps it, Yes deletes exactly it.
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton);
    EXPECT_EQ(korttilista.count(), 41);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Delete this card?\n\nMovie 027"));
    scripted().answer(qlt::mrYes);
    QTest::mouseClick(lista->Poista_button, Qt::LeftButton);
    ASSERT_EQ(korttilista.count(), 40);
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        EXPECT_NE(korttilista[i].nimi, QStringLiteral("Movie 027"));
    EXPECT_EQ(korttilista[26].nimi, QStringLiteral("Movie 026"));
    EXPECT_EQ(korttilista[27].nimi, QStringLiteral("Movie 028"));
}
