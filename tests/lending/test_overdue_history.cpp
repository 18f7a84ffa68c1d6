// The overdue check with a fixed clock, and the loan history window.
#include "lending_fixture.h"

#include "core/tiedostonkasittely.h"
#include "lending/karhuemail_form_code.h"
#include "lending/loan_history_form_code.h"

#include "support/hostile_archives.h"
#include "support/resource_limits.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>

using namespace qlt::test;

namespace {

// kysymykset collects the texts of the shown message dialogs in order, kysymys builds the expected
// question from LoanCenter.LoanExpired with %loaner% and %days% filled in, and tarkista runs the
// overdue check through the file hook.
class Overdue : public LendingTest {
protected:
    // The questions asked, as "borrower days" read back from the texts.
    std::vector<QString> kysymykset() const
    {
        std::vector<QString> k;
        for (const Shown &sh : scripted().shown())
            if (sh.kind == Shown::Message)
                k.push_back(sh.text);
        return k;
    }
    static QString kysymys(const char *lainaaja, int paivat)
    {
        // Clears the variables first so that none left from an earlier call leaks into the text.
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja("%loaner%", QString::fromUtf8(lainaaja));
        kieli.lisaa_muuttuja("%days%", QString::number(paivat));
        return kieli.hae_muuttujin("LoanCenter.LoanExpired");
    }
    void tarkista()
    {
        // Fails the test, instead of calling an unset hook, when the check was not installed.
        ASSERT_TRUE(tiedostohookit().tarkista_myohastymiset);
        tiedostohookit().tarkista_myohastymiset();
    }
};

// Records whether the main window was visible when each message showed.
class NakyvyysUi final : public qlt::Interaction {
public:
    explicit NakyvyysUi(QWidget *w) : m_w(w) {}
    // Records whether the main window is visible at each message, then passes the call on so that
    // the scripted answers still drive the dialog. The other overrides forward unchanged.
    int messageDlg(const QString &t, qlt::MsgType m, qlt::Buttons b) override
    {
        nakyvissa.push_back(m_w->isVisible());
        return scripted().messageDlg(t, m, b);
    }
    void showMessage(const QString &t) override { scripted().showMessage(t); }
    std::optional<QString> openFileName(const qlt::FileDialogRequest &r) override { return scripted().openFileName(r); }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &r) override { return scripted().saveFileName(r); }
    std::optional<QString> inputBox(const QString &a, const QString &b, const QString &c) override { return scripted().inputBox(a, b, c); }
    int execModal(QDialog &d) override { return scripted().execModal(d); }
    void beep() override { scripted().beep(); }
    std::vector<bool> nakyvissa;

private:
    QWidget *m_w;
};

} // namespace

// A question comes only when the day count exceeds the threshold: 31 days over "30" asks and 30
// days does not. The threshold is read from its leading digits, so "7x" is 7 and 8 days asks, and
// "abc" reads as 0, so 1 day asks and 0 days does not.
TEST_F(Overdue, DayCountsAroundTheThreshold)
{
    const struct {
        QDate lainattu, tanaan;
        const char *kynnys;
        int kysymyksia;
    } cases[] = {
        {{2024, 3, 1}, {2024, 3, 31}, "30", 0},
        {{2024, 3, 1}, {2024, 4, 1}, "30", 0},
        {{2024, 3, 1}, {2024, 4, 2}, "30", 1},
        {{2024, 1, 31}, {2024, 3, 1}, "30", 0},
        {{2024, 1, 31}, {2024, 3, 1}, "29", 1},
        {{2023, 12, 20}, {2024, 1, 10}, "24", 1},
        {{2023, 12, 20}, {2024, 1, 10}, "25", 0},
        {{2024, 3, 1}, {2024, 3, 8}, "7x", 0},  // leading digits: 7
        {{2024, 3, 1}, {2024, 3, 9}, "7x", 1},
        {{2024, 3, 1}, {2024, 3, 2}, "abc", 1}, // no number: 0
        {{2024, 3, 1}, {2024, 3, 1}, "abc", 0},
    };
    for (const auto &c : cases) {
        // Resetting per case makes kysymykset see only this case's messages.
        scripted().reset();
        tanaan = c.tanaan;
        asetukset_form().notify_dates.set(QString::fromLatin1(c.kynnys));
        elokuvat({{"Alien", "7"}});
        korttilista[1].lainassa = "Matti, lent on: " + pvm(c.lainattu.year(), c.lainattu.month(), c.lainattu.day());
        tarkista();
        const auto k = kysymykset();
        ASSERT_EQ(int(k.size()), c.kysymyksia) << s(c.lainattu.toString()) << " " << c.kynnys;
        if (!k.empty()) {
            // The question shows the days as lainapaivat counts them, with Information type and
            // the YesNoSeries buttons.
            EXPECT_EQ(k[0], kysymys("Matti", lainapaivat(c.lainattu, c.tanaan)));
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Information);
            EXPECT_EQ(scripted().shown()[0].buttons, qlt::Buttons::YesNoSeries);
        }
    }
}

TEST_F(Overdue, OneQuestionPerBorrowerWithTheFirstCardsDays)
{
    tanaan = QDate(2024, 6, 1);
    elokuvat({{"A", "1", "Matti, lent on: %d"},
              {"B", "2"},
              {"C", "3"},
              {"D", "4"},
              {"E", "5", "Joku"}});
    // Matti's cards 2 and 3 give a single question with card 2's 60 days (1.4 to 1.6 is two 30-day
    // months), not card 3's 150. MATTI is asked separately with 90 days, so the check neither
    // changes the list nor touches a state.
    korttilista[2].lainassa = "Matti, lent on: " + pvm(2024, 4, 1);
    korttilista[3].lainassa = "Matti, lent on: " + pvm(2024, 1, 1);
    korttilista[4].lainassa = "MATTI, lent on: " + pvm(2024, 3, 1);
    const QString tila4 = korttilista[4].lainassa;
    tarkista();
    EXPECT_EQ(kysymykset(), std::vector<QString>({kysymys("Matti", 60), kysymys("MATTI", 90)}));
    EXPECT_FALSE(korttilista.muutettu);
    EXPECT_EQ(korttilista[4].lainassa, tila4);
}

TEST_F(Overdue, UnreadableDatesAreVeryOldAndTwoDigitYearsAreRead)
{
    // "31.31.31" cannot be read and is counted from 30.12.1899. The two-digit year in Maija's date
    // is read as 2024.
    elokuvat({{"A", "1", "Matti, lent on: 31.31.31"}, {"B", "2"}});
    QString kaksi = qlt::shortDateFormat();
    kaksi.replace("yyyy", "yy");
    korttilista[2].lainassa = "Maija, lent on: " + QLocale::c().toString(QDate(2024, 2, 14), kaksi);
    tarkista();
    EXPECT_EQ(kysymykset(), std::vector<QString>({kysymys("Matti", lainapaivat(QDate(1899, 12, 30), tanaan)),
                                                  kysymys("Maija", 31)}));
}

TEST_F(Overdue, AtStartUpTheMainWindowShowsBeforeTheQuestionAndYesOpensTheReminder)
{
    tanaan = QDate(2024, 6, 1);
    elokuvat({{"A", "1", "Matti, lent on: %d"}, {"B", "2", "Maija, lent on: %d"}});
    korttilista[1].lainassa = "Matti, lent on: " + pvm(2024, 1, 1);
    korttilista[2].lainassa = "Maija, lent on: " + pvm(2024, 1, 1);
    writeHomeFile("data/templates/Reminder.txt", "Subject\r\nHi\r\n");
    // The form is hidden before the check, so the recorded true values show that the check makes
    // the main window visible before each question.
    form->hide();
    NakyvyysUi ui(form.get());
    qlt::setUi(&ui);
    scripted().answer(qlt::mrYes);
    QString otsikko;
    // Yes opens the reminder for Matti, parented to the main window, with its loan center button
    // shown. Cancelling it lets the series go on.
    scripted().answerModal([&](QDialog &d) {
        otsikko = d.windowTitle();
        auto &m = static_cast<Tkarhuemail_form &>(d);
        EXPECT_FALSE(m.nayta_muokkaa_lainattuja->isHidden()) << "the loan center is not shown";
        EXPECT_EQ(karhuttava_lainaaja, "Matti");
        EXPECT_EQ(d.parentWidget(), form.get()) << "the loan center it may show must come above it";
        return int(qlt::mrCancel);
    });
    tarkista();
    // Restores the scripted interaction and removes the template before the checks, so a failing
    // expectation cannot leave either behind for later tests.
    qlt::setUi(&scripted());
    QFile::remove(homeFile("data/templates/Reminder.txt"));
    EXPECT_EQ(ui.nakyvissa, std::vector<bool>({true, true}));
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%loaner%", "Matti");
    EXPECT_EQ(otsikko, kieli.hae_muuttujin("RemindMail.SendMail"));
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "No opens nothing";
}

TEST_F(Overdue, TheMenuCommandChecksWhateverTheSetting)
{
    tanaan = QDate(2024, 6, 1);
    elokuvat({{"A", "1"}});
    korttilista[1].lainassa = "Matti, lent on: " + pvm(2024, 1, 1);
    form->updatefields(); // the command stores the shown card first
    // Notification is turned off, yet the menu command still asks one question.
    asetukset_form().notify_enabled.set(false);
    form->findChild<QAction *>("TarkistaLainatut")->trigger();
    EXPECT_EQ(kysymykset().size(), 1u);
}

// A small file lends a movie to each of 300 borrowers. At open every
// borrower's question may come, but No answers that one borrower, Yes opens
// that borrower's reminder, and Esc ends the series at once.
TEST_F(Overdue, AtOpenNoAnswersOneBorrowerAndEscEndsTheQuestions)
{
    // Notification is on only while the file is read, so opening it runs the check. The queued
    // answers are: No for borrower 000, Yes for 001 whose reminder is cancelled, and Esc for 002,
    // which ends the series after three questions and one dialog.
    asetukset_form().notify_enabled.set(true);
    scripted().answer(qlt::mrNo);
    scripted().answer(qlt::mrYes);
    scripted().answerModal([](QDialog &) { return int(qlt::mrCancel); });
    scripted().answerEscape();
    lue_tiedosto(hostileArchive("borrowers.qlt"), false, false, korttilista);
    asetukset_form().notify_enabled.set(false);
    ASSERT_EQ(korttilista.count(), 303);
    const auto k = kysymykset();
    ASSERT_EQ(k.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(k[size_t(i)].contains(QStringLiteral("Borrower %1").arg(i, 3, 10, QChar(u'0')))) << s(k[size_t(i)]);
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
}

// Each of 200,000 cards lent to a borrower of its own: finding the overdue
// borrowers costs time in proportion to the cards, not to their square.
TEST_F(Overdue, ManyBorrowersAreFoundInTimeProportionalToTheCards)
{
    // Every card is lent since 2000 to a borrower of its own, so all 200,000 are overdue. Esc
    // answers the first question, so only one shows. The check's thread CPU time has to stay under
    // 10 seconds.
    constexpr int kKortteja = 200'000;
    tyhjenna_lista();
    const QString vanha = pvm(2000, 1, 1);
    for (int i = 1; i <= kKortteja; ++i)
        lisaa_kortti(QStringLiteral("Elokuva %1").arg(i)).lainassa = QStringLiteral("Lainaaja %1, lent on: ").arg(i) + vanha;
    nykyinen_kortti = 1;
    scripted().answerEscape();
    const qint64 alku = threadCpuMs();
    tarkista();
    EXPECT_LT(threadCpuMs() - alku, 10'000);
    ASSERT_EQ(kysymykset().size(), 1u);
    EXPECT_TRUE(kysymykset()[0].contains(QStringLiteral("Lainaaja 1"))) << s(kysymykset()[0]);
    // Empties the big list so that later tests do not start with it.
    tyhjenna_lista();
}

TEST_F(LendingTest, HistoryWindowShowsNumberedEvents)
{
    elokuvat({{"Alien", "7"}, {"Heat", "8"}});
    // The history mixes a lowercase returned marker, a hand-typed line and a borrower with a
    // comma.
    korttilista[1].lainahistoria = {"#LENTTO# Matti,1.2.2003", "#returned#,5.2.2003", "typed by hand",
                                    "#LENTTO# Matti, Jr,6.2.2003"};
    QStringList rivit;
    QString otsikko;
    QSize koko;
    scripted().answerModal([&](QDialog &d) {
        auto &h = static_cast<Tloan_history_form &>(d);
        otsikko = h.windowTitle();
        koko = h.size();
        for (int r = 0; r < h.loan_history->rowCount(); ++r) {
            QStringList solut;
            for (int c = 0; c < 3; ++c)
                solut << (h.loan_history->item(r, c) ? h.loan_history->item(r, c)->text() : QString());
            rivit << solut.join('|');
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(h.loan_history->columnWidth(c), Tloan_history_form::kSarakkeet[c]);
        return int(qlt::mrCancel);
    });
    form->findChild<QAction *>("loan_history")->trigger();
    const QString lent = kieli.hae("LoanCenter.History.LentTo");
    const QString ret = kieli.hae("LoanCenter.History.Returned");
    // The first row is empty and events are numbered from 0. The event text is recognized in any
    // case. A lent entry is split at its first comma, so "Matti, Jr" leaves " Jr," in the date
    // column. A line without a marker goes whole into the third column.
    EXPECT_EQ(rivit, QStringList({"||", "0|" + lent + " Matti|1.2.2003", "1|" + ret + "|5.2.2003", "2||typed by hand",
                                  "3|" + lent + " Matti| Jr,6.2.2003"}));
    EXPECT_EQ(koko, QSize(385, 420));
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%movie%", "Alien");
    EXPECT_EQ(otsikko, kieli.hae_muuttujin("LoanHistory.Caption"));

    // A card without history: only the information.
    scripted().reset();
    // Card 2 has no history, so only the NoHistory message shows and no window opens.
    nykyinen_kortti = 2;
    form->findChild<QAction *>("loan_history")->trigger();
    EXPECT_EQ(viestit(), std::vector<QString>{kieli.hae("LoanHistory.NoHistory")});
    EXPECT_EQ(scripted().count(Shown::Modal), 0);
}

TEST_F(LendingTest, HistoryWindowTabStaysInTheGridAndArrowsMoveThroughTheEvents)
{
    elokuvat({{"Alien", "7"}});
    korttilista[1].lainahistoria = {"#LENTTO# Matti,1.2.2003", "#RETURNED#,5.2.2003", "#LENTTO# Ann,6.2.2003"};
    bool nahty = false;
    scripted().answerModal([&](QDialog &d) {
        nahty = true;
        auto &h = static_cast<Tloan_history_form &>(d);
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), h.loan_history);
        // Focus starts in the grid on row 1, the first event. The grid is the only focus stop, so
        // Tab and Shift+Tab keep both the focus and the row, Down twice reaches row 3, and Escape
        // closes the window.
        EXPECT_EQ(h.loan_history->currentRow(), 1);
        // The grid is the window's only stop: Tab and Shift+Tab leave the row be.
        for (Qt::KeyboardModifier m : {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, m);
            EXPECT_EQ(QApplication::focusWidget(), h.loan_history);
            EXPECT_EQ(h.loan_history->currentRow(), 1);
        }
        QTest::keyClick(h.loan_history, Qt::Key_Down);
        QTest::keyClick(h.loan_history, Qt::Key_Down);
        EXPECT_EQ(h.loan_history->currentRow(), 3);
        QTest::keyClick(h.loan_history, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    form->findChild<QAction *>("loan_history")->trigger();
    EXPECT_TRUE(nahty);
}

TEST(LendingTexts, LentEndsWithAColonAndHasNoComma)
{
    // In both language files, LoanCenter.Lent ends with ':' and has no comma. Because of that,
    // lainaaja_osa and lainauspaiva_osa split a written state back into the borrower and the date.
    for (const char *kieli_nimi : {"English", "Suomi"}) {
        Tlang lang;
        lang.lataa(QStringLiteral(QLT_SOURCE_DIR "/data/home/data/lang/") + kieli_nimi + ".lang");
        const QString lent = lang.hae("LoanCenter.Lent");
        EXPECT_TRUE(lent.endsWith(':')) << kieli_nimi;
        EXPECT_FALSE(lent.contains(',')) << kieli_nimi;
        const QString tila = "Matti, " + lent + " 1.2.2003";
        EXPECT_EQ(lainauspaiva_osa(tila), "1.2.2003") << kieli_nimi;
        EXPECT_EQ(lainaaja_osa(tila), "Matti") << kieli_nimi;
    }
}
