// The borrower profiles window and the reminder e-mail sent to a real SMTP
// server on 127.0.0.1.
#include "lending_fixture.h"

#include "core/tiedostonkasittely.h"
#include "lending/karhuemail_form_code.h"
#include "lending/lainaa_form_code.h"
#include "lending/lainaajaprofiilit_form_code.h"
#include "net/smtp_lahettaja.h"
#include "platform/cp1252.h"
#include "support/smtp_test_server.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace qlt::test;

namespace {

// Path under the test's home folder; the tests read it back byte for byte and also check whether
// it exists at all.
const QString kProfiilit = QStringLiteral("data/profiles.ini");

// Helpers that open the borrower profiles window as a scripted modal dialog, fill its three edit
// fields and read back the names it lists.
class Profiles : public LendingTest {
protected:
    // The answer is registered before the opener is called, because the window runs modally and
    // the scripted callback can only act while it is shown. The callback returns whatever result
    // the clicks left on the dialog.
    void avaa(std::function<void(Tlainaajaprofiilit_form &)> tee)
    {
        scripted().answerModal([tee](QDialog &d) {
            tee(static_cast<Tlainaajaprofiilit_form &>(d));
            return d.result();
        });
        // As this helper returns void, a failure of this assertion returns only from the helper,
        // not from the calling test.
        ASSERT_TRUE(form->ikkunat.lainaajaprofiilit_form);
        form->ikkunat.lainaajaprofiilit_form();
    }
    // setText fills name, phone and e-mail directly, so no key events reach the fields.
    static void tayta(Tlainaajaprofiilit_form &f, const QString &nimi, const QString &puh, const QString &email)
    {
        for (auto [e, t] : {std::pair{f.nimi_edit, nimi}, {f.puh_edit, puh}, {f.email_edit, email}}) {
            e->setText(t);
        }
    }
    // The names come out in list order, unsorted, so the tests also check where a new profile
    // lands: each added one is appended at the end.
    static QStringList nimet(const Tlainaajaprofiilit_form &f)
    {
        QStringList n;
        for (int i = 0; i < f.profiili_lista->count(); ++i)
            n << f.profiili_lista->item(i)->text();
        return n;
    }
};

} // namespace

TEST_F(Profiles, AddUpdateRemoveAndOkWriteTheFile)
{
    // Each profile is three CRLF-ended lines (name, phone, e-mail) followed by the separator line.
    profiilit_tiedostoon("Matti\r\n040\r\nm@x.fi\r\n## next profile\r\n");
    avaa([&](Tlainaajaprofiilit_form &f) {
        EXPECT_EQ(f.size(), QSize(419, 243));
        EXPECT_EQ(f.windowTitle(), kieli.hae("Profiles.Caption"));
        EXPECT_EQ(nimet(f), QStringList{"Matti"});
        // Non-ASCII letters here come back in the file as one byte each, not as UTF-8, as the
        // expected bytes at the end show.
        tayta(f, QStringLiteral("Jörö Äijä"), "050", QStringLiteral("jörö@x.fi"));
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton);
        tayta(f, "Matti", "", "");
        // The only message the test expects comes from this duplicate add.
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton); // exists
        tayta(f, "matti", "1", "second@x");
        // The lowercase "matti" is not refused, so the duplicate check compares names with case.
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton); // another case is another name
        EXPECT_EQ(nimet(f), QStringList({"Matti", QStringLiteral("Jörö Äijä"), "matti"}));
        // The uppercase lookup gets the e-mail of the later "matti" profile rather than that of
        // the first "Matti", so it matches without case.
        EXPECT_EQ(s(f.hae_sahkoposti("MATTI")), "second@x");

        // Click the first profile, change its phone and update.
        QTest::mouseClick(f.profiili_lista->viewport(), Qt::LeftButton, {},
                          f.profiili_lista->visualItemRect(f.profiili_lista->item(0)).center());
        // Clicking a row loads that profile into the edit fields; the e-mail comes from the file.
        EXPECT_EQ(f.email_edit->text(), "m@x.fi");
        tayta(f, "Matti", "041", "m@x.fi");
        // Update changes the selected profile to phone 041, which is the value the file ends up
        // holding, and it keeps row 0 selected.
        QTest::mouseClick(f.paivita_profiili_button, Qt::LeftButton);
        EXPECT_EQ(f.profiili_lista->currentRow(), 0);

        // Remove the last: the one before is selected and shown.
        QTest::mouseClick(f.profiili_lista->viewport(), Qt::LeftButton, {},
                          f.profiili_lista->visualItemRect(f.profiili_lista->item(2)).center());
        // Row 2 ("matti") is the last row; after removing it, the selection moves to row 1.
        QTest::mouseClick(f.poista_button, Qt::LeftButton);
        EXPECT_EQ(nimet(f), QStringList({"Matti", QStringLiteral("Jörö Äijä")}));
        EXPECT_EQ(f.nimi_edit->text(), QStringLiteral("Jörö Äijä"));
        // OK writes the remaining profiles in list order, each with its separator line.
        QTest::mouseClick(f.ok, Qt::LeftButton);
    });
    // viestit() gathers the texts of the message boxes that were shown.
    EXPECT_EQ(viestit(), std::vector<QString>{kieli.hae("Profiles.Exists")});
    EXPECT_EQ(readHomeFile(kProfiilit), QByteArray("Matti\r\n041\r\nm@x.fi\r\n## next profile\r\n"
                                                   "J\xf6r\xf6 \xc4ij\xe4\r\n050\r\nj\xf6r\xf6@x.fi\r\n## next profile\r\n"));
}

// Values that would break the line-based file format must be refused both by Add and by OK.
TEST_F(Profiles, HostileValuesAreRefusedAndNothingSelectedRemovesNothing)
{
    avaa([&](Tlainaajaprofiilit_form &f) {
        // A phone equal to the separator would end the record early, and an embedded newline would
        // add a line, so both adds are refused and the list stays empty.
        for (const QString &huono : {QStringLiteral("## next profile"), QStringLiteral("a\nb")}) {
            tayta(f, "Matti", huono, "");
            QTest::mouseClick(f.lisaa_button, Qt::LeftButton);
        }
        EXPECT_TRUE(nimet(f).isEmpty());
        tayta(f, "Matti", "", "");
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton);
        // Remove with no row selected leaves the list unchanged.
        QTest::mouseClick(f.poista_button, Qt::LeftButton); // nothing selected
        EXPECT_EQ(nimet(f), QStringList{"Matti"});
        f.profiili_lista->setCurrentRow(0);
        // With a row selected, OK also checks the edit fields; a name equal to the separator makes
        // the third refusal and keeps the window open.
        tayta(f, "## next profile", "", "");
        QTest::mouseClick(f.ok, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible()) << "OK refuses too";
        tayta(f, "Matti", "", "");
        // Once the fields are valid, the same OK writes the file.
        QTest::mouseClick(f.ok, Qt::LeftButton);
    });
    // Both refused adds and the refused OK give one InvalidValue message each: three in all.
    EXPECT_EQ(viestit(), std::vector<QString>(3, kieli.hae("Profiles.InvalidValue")));
    // Empty phone and e-mail are still written as empty lines, so every record keeps its four
    // lines.
    EXPECT_EQ(readHomeFile(kProfiilit), QByteArray("Matti\r\n\r\n\r\n## next profile\r\n"));
}

TEST_F(Profiles, CancelDropsChangesEvenWithoutAFile)
{
    avaa([&](Tlainaajaprofiilit_form &f) {
        tayta(f, "Matti", "", "m@x");
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton);
        QTest::mouseClick(f.peruuta_button, Qt::LeftButton);
    });
    // Cancel creates no file when none existed before.
    EXPECT_FALSE(QFile::exists(homeFile(kProfiilit)));
    // Cancel also leaves the in-memory profile list untouched.
    EXPECT_TRUE(profiilit.empty()) << "a cancelled profile is never mailed to";

    profiilit_tiedostoon("Maija\r\n\r\nmaija@x\r\n## next profile\r\n");
    avaa([&](Tlainaajaprofiilit_form &f) {
        tayta(f, "Matti", "", "m@x");
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton);
        // Esc works like Cancel: afterwards the memory holds only the profile read from the file,
        // and the file is unchanged.
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(profiilit, std::vector<TProfiili>({{"Maija", "", "maija@x"}}));
    EXPECT_EQ(readHomeFile(kProfiilit), QByteArray("Maija\r\n\r\nmaija@x\r\n## next profile\r\n"));
}

TEST_F(Profiles, ATinyFileIsDeletedAndAFailedWriteKeepsTheOldFile)
{
    // The file holds only one CRLF.
    profiilit_tiedostoon("\r\n");
    { Tlainaajaprofiilit_form f; }
    EXPECT_FALSE(QFile::exists(homeFile(kProfiilit)));

    const QByteArray vanha("Maija\r\n\r\nmaija@x\r\n## next profile\r\n");
    profiilit_tiedostoon(vanha);
    avaa([&](Tlainaajaprofiilit_form &f) {
        tayta(f, "Matti", "", "m@x");
        QTest::mouseClick(f.lisaa_button, Qt::LeftButton);
        // No byte can be written while the file size limit is 0.
        rlimit vanha_raja{};
        getrlimit(RLIMIT_FSIZE, &vanha_raja);
        const auto vanha_signaali = std::signal(SIGXFSZ, SIG_IGN);
        rlimit raja = vanha_raja;
        raja.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &raja);
        QTest::mouseClick(f.ok, Qt::LeftButton);
        // The old limit and signal handler are restored right after the click, so the later checks
        // and tests can write files again.
        setrlimit(RLIMIT_FSIZE, &vanha_raja);
        std::signal(SIGXFSZ, vanha_signaali);
        // After the failed write the window stays open and still lists both profiles; Cancel then
        // closes it without writing.
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(nimet(f), QStringList({"Maija", "Matti"}));
        QTest::mouseClick(f.peruuta_button, Qt::LeftButton);
    });
    ASSERT_EQ(viestit().size(), 1u);
    // The single message is an error box.
    EXPECT_EQ(scripted().shown().back().type, qlt::MsgType::Error);
    EXPECT_EQ(readHomeFile(kProfiilit), vanha);
    // No other file matching profiles.ini* is left beside the original after the failed write.
    const QStringList jaljella = QDir(homeFile("data")).entryList({"profiles.ini*"}, QDir::Files);
    EXPECT_EQ(jaljella, QStringList{"profiles.ini"});
}

namespace {

// A collection lent to several borrowers, plus two mail templates, for testing the reminder window
// and the mail it sends.
class Reminder : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        // TearDown sets these SMTP time limits back to {}.
        smtp_aikarajat() = {2000, 4000};
        // The sender name shows up in the From header and, through %MY_NAME%, in the mail's
        // signature line.
        asetukset_form().email_nimi.set(QStringLiteral("Me Myself"));
        asetukset_form().email_addr.set(QStringLiteral("me@example.invalid"));
        // The body's %PROGRAM% is replaced with this title, giving "Hello from Quillotheque
        // v1.38!".
        form->setWindowTitle(QStringLiteral("Quillotheque v1.38"));
        d1 = pvm(2003, 2, 1);
        d2 = pvm(2003, 3, 5);
        elokuvat({{"Alien", "7"}, {"Aliens", "7"}, {"Heat", "8"}, {"Ronin", "9"}, {"Up", "10"}});
        // Cards 1, 2 and 5 belong to "Ann" and "ann", so the borrower is matched without case.
        // "Anna" and "Joanne" are left out, so the name is not matched as a prefix or a substring.
        korttilista[1].lainassa = "Ann, lent on: " + d1;
        korttilista[2].lainassa = "ann, lent on: " + d2;
        korttilista[3].lainassa = "Anna, lent on: " + d1;
        korttilista[4].lainassa = "Joanne, lent on: " + d1;
        korttilista[5].lainassa = "Ann, lent on: " + d2;
        // The first line becomes the subject. In the body, the "##--" line is dropped from the
        // sent text, while the lowercase %list% and %program% stay as written.
        writeHomeFile("data/templates/b.TXT", "Movies for %program%\r\nHello from %PROGRAM%!\r\n"
                                              "You have had %AMOUNT% tapes since %DATE%:\r\n%LIST%\r\n##--\r\n"
                                              "%list%\r\n -- %MY_NAME%\r\n");
        // Its uppercase extension notwithstanding, b.TXT is still offered, so the file listing
        // ignores the case of the extension.
        writeHomeFile("data/templates/a.txt", "Other\r\nBody\r\n");
    }
    void TearDown() override
    {
        smtp_aikarajat() = {};
        QFile::remove(homeFile("data/templates/b.TXT"));
        QFile::remove(homeFile("data/templates/a.txt"));
        LendingTest::TearDown();
    }

    // Opens the reminder for Ann from the loan center's selected row.
    void muistuta(std::function<void(Tkarhuemail_form &)> tee)
    {
        scripted().answerModal([](QDialog &d) {
            auto &f = static_cast<Tlainaa_form &>(d);
            // Selecting a row, then clicking the send button, opens the reminder for that row's
            // borrower. The second answer runs nested inside the first dialog.
            f.lent_list->setCurrentCell(1, 1);
            QTest::mouseClick(f.sendEmail_button, Qt::LeftButton);
            return d.result();
        });
        scripted().answerModal([tee](QDialog &d) {
            auto &m = static_cast<Tkarhuemail_form &>(d);
            // This button stays hidden when the reminder is opened from the loan center.
            EXPECT_TRUE(m.nayta_muokkaa_lainattuja->isHidden());
            EXPECT_NE(qobject_cast<Tlainaa_form *>(d.parentWidget()), nullptr) << "above the loan center";
            tee(m);
            return d.result();
        });
        form->ikkunat.lainaa_form();
    }

    static void valitse_pohja(Tkarhuemail_form &m, const char *nimi)
    {
        // The change handler is called explicitly after setting the text, so that the subject and
        // body are reloaded from the chosen template.
        m.email_file->setCurrentText(QString::fromLatin1(nimi));
        m.email_fileChange();
    }

    // Ann's loans are Alien and Aliens (tape 7, lent d1 and d2) and Up (tape 10, d2). %AMOUNT%
    // becomes 2, the number of distinct tapes, and %DATE% joins the two distinct dates with the
    // language's "and" word. %LIST% gives one "name, ID tape" line per movie.
    QString odotettu_viesti() const
    {
        const QString id = kieli.hae("RemindMail.MovieID");
        return "Hello from Quillotheque v1.38!\nYou have had 2 tapes since " + d1 + " " + kieli.hae("RemindMail.AndWord")
             + " " + d2 + ":\nAlien, " + id + " 7\nAliens, " + id + " 7\nUp, " + id + " 10\n%list%\n -- Me Myself";
    }

    QString d1, d2;
};

} // namespace

TEST_F(Reminder, SentToTheProfilesAddressWithOnlyThatBorrowersLoans)
{
    SmtpTestServer server;
    asetukset_form().smtp_palvelin.set(server.host());
    profiilit_tiedostoon("Anna\r\n\r\nanna@example.org\r\n## next profile\r\nANN\r\n\r\nann@example.org\r\n## next profile\r\n");
    QString otsikko_lahetettaessa;
    muistuta([&](Tkarhuemail_form &m) {
        EXPECT_EQ(m.size(), QSize(409, 249));
        // The expected title is built the same way the window builds it: from the text with
        // %loaner% set to Ann.
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja("%loaner%", "Ann");
        EXPECT_EQ(m.windowTitle(), kieli.hae_muuttujin("RemindMail.SendMail"));
        QStringList pohjat;
        for (int i = 0; i < m.email_file->count(); ++i)
            pohjat << m.email_file->itemText(i);
        // This is case-insensitive order; plain ASCII order would put English.txt and Suomi.txt
        // first.
        EXPECT_EQ(pohjat, QStringList({"a.txt", "b.TXT", "English.txt", "Suomi.txt"}));
        valitse_pohja(m, "a.txt");
        EXPECT_EQ(m.subject_edit->text(), "Other");
        valitse_pohja(m, "b.TXT");
        EXPECT_EQ(m.subject_edit->text(), "Movies for %program%");
        const QString ennen = m.email->toPlainText();
        QTest::keyClick(m.email, Qt::Key_Return);
        EXPECT_EQ(m.email->toPlainText(), ennen) << "Enter adds no line";
        // The zero-delay timer only fires from the event loop that runs while the mail is being
        // sent. It records the title and the enabled state in the middle of sending, and these are
        // checked after the dialog has closed.
        QTimer::singleShot(0, &m, [&] { otsikko_lahetettaessa = m.windowTitle() + (m.isEnabled() ? "|enabled" : "|disabled"); });
        QTest::mouseClick(m.email_send, Qt::LeftButton);
        EXPECT_FALSE(m.isVisible()) << "success closes it";
    });
    EXPECT_EQ(otsikko_lahetettaessa, kieli.hae("RemindMail.Sending") + "|disabled");
    const auto postit = server.messages();
    ASSERT_EQ(postit.size(), 1);
    const ReceivedMail &v = postit[0];
    EXPECT_EQ(v.rcptTos, QStringList{"ann@example.org"});
    EXPECT_EQ(v.header("Subject"), "Movies for %program%");
    EXPECT_EQ(v.addresses.value("From").value(0), qMakePair(QStringLiteral("Me Myself"), QStringLiteral("me@example.invalid")));
    // The body is compared trimmed and with \n line ends.
    EXPECT_EQ(s(v.body.trimmed()), s(odotettu_viesti()));
    EXPECT_TRUE(viestit().empty());
}

// The reminder opens with the template of the interface language, whatever
// comes first in the folder; without one it takes the first.
TEST_F(Reminder, TheTemplateOfTheInterfaceLanguageComesFirst)
{
    // The guard switches back to English even when an ASSERT leaves the loop early.
    const auto englanniksi = qScopeGuard([] {
        asetukset_form().vaihda_kieli(QStringLiteral("English"));
        lataa_englanti();
    });
    const struct {
        const char *kieli;
        const char *pohja;
    } cases[] = {{"Suomi", "Suomi.txt"}, {"English", "English.txt"}, {"Testi", "a.txt"}};
    // A copy of the English texts, so the Testi language has every text the windows need.
    writeHomeFile("data/lang/Testi.lang", readHomeFile("data/lang/English.lang"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kieli);
        const QString nimi = QString::fromLatin1(c.kieli);
        ASSERT_TRUE(asetukset_form().vaihda_kieli(nimi));
        ASSERT_EQ(asetukset_form().nakyva_kieli(), nimi);
        kieli.nollaa();
        // The language is loaded into kieli as well as into the settings, so that the windows use
        // its texts.
        kieli.lataa(homeFile(QStringLiteral("data/lang/") + nimi + QStringLiteral(".lang")));
        const QString pohja = QString::fromLatin1(c.pohja);
        // The expected subject is the template's first line, read as CP1252 text up to its first
        // CR.
        const QString otsikko = qlt::fromCp1252(readHomeFile(QStringLiteral("data/templates/") + pohja)).section(u'\r', 0, 0);
        // The flag shows that the reminder window actually opened for this language.
        bool nahty = false;
        muistuta([&](Tkarhuemail_form &m) {
            nahty = true;
            EXPECT_EQ(m.email_file->currentText(), pohja);
            EXPECT_EQ(m.subject_edit->text(), otsikko);
        });
        EXPECT_TRUE(nahty);
    }
    QFile::remove(homeFile("data/lang/Testi.lang"));
}

TEST_F(Reminder, ARefusingServerLeavesTheWindowOpenAndUsable)
{
    // The server answers 550, a permanent failure, so no mail is accepted.
    SmtpTestServer server({"--mail-code", "550"});
    asetukset_form().smtp_palvelin.set(server.host());
    profiilit_tiedostoon("Ann\r\n\r\nann@example.org\r\n## next profile\r\n");
    muistuta([&](Tkarhuemail_form &m) {
        const QString otsikko = m.windowTitle();
        valitse_pohja(m, "b.TXT");
        QTest::mouseClick(m.email_send, Qt::LeftButton);
        EXPECT_TRUE(m.isVisible());
        EXPECT_TRUE(m.isEnabled());
        // After the failed send the title is restored, the window is enabled again, and the body
        // still holds the text from the template.
        EXPECT_EQ(m.windowTitle(), otsikko);
        EXPECT_EQ(s(m.email->toPlainText()), s(odotettu_viesti()));
    });
    EXPECT_EQ(viestit(), std::vector<QString>{kieli.hae("EmailDB.Errors.SendFailed")});
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(Reminder, WithoutAProfileYesAddsOneAndSendsNoAndEscSendNothing)
{
    SmtpTestServer server;
    asetukset_form().smtp_palvelin.set(server.host());
    muistuta([&](Tkarhuemail_form &m) {
        // Ann has no profile, so each send first asks whether to add one. Answering No gives the
        // "cannot send" message and the window stays open.
        QTest::mouseClick(m.email_send, Qt::LeftButton); // No
        EXPECT_TRUE(m.isVisible());
        // Esc is No here; the Yes behind it goes to the error box that follows.
        scripted().answerEscapeThenYes();
        QTest::mouseClick(m.email_send, Qt::LeftButton);
        EXPECT_TRUE(m.isVisible());
        // Yes opens the profiles window. The answer that follows adds Ann there, and the mail is
        // then sent without any further question.
        scripted().answer(qlt::mrYes);
        scripted().answerModal([](QDialog &d) {
            auto &p = static_cast<Tlainaajaprofiilit_form &>(d);
            p.nimi_edit->setText("Ann");
            p.email_edit->setText("ann@example.org");
            QTest::mouseClick(p.lisaa_button, Qt::LeftButton);
            QTest::mouseClick(p.ok, Qt::LeftButton);
            return d.result();
        });
        QTest::mouseClick(m.email_send, Qt::LeftButton);
        EXPECT_FALSE(m.isVisible());
    });
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%loaner%", "Ann");
    const QString kysymys = kieli.hae_muuttujin("RemindMail.ProfileNotFound");
    // The three send clicks give the question, a refusal, the question, a refusal and a final
    // question, in that order.
    EXPECT_EQ(viestit(),
              std::vector<QString>({kysymys, kieli.hae("RemindMail.CannotSendWithoutProfile"), kysymys,
                                    kieli.hae("RemindMail.CannotSendWithoutProfile"), kysymys}));
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{"ann@example.org"});
}

TEST_F(Reminder, EditingTheLoansFromTheReminderRereadsTheTemplate)
{
    // Opened by the overdue check: the loan center is not shown, so the
    // reminder offers it.
    tanaan = QDate(2024, 1, 1);
    // With cards 3 and 4 returned, only Ann and ann still have tapes out.
    korttilista[3].lainassa.clear();
    korttilista[4].lainassa.clear();
    // This Yes answers the message box that comes before the reminder window.
    scripted().answer(qlt::mrYes);
    scripted().answerModal([&](QDialog &d) {
        auto &m = static_cast<Tkarhuemail_form &>(d);
        // Opened this way, the reminder shows the button for editing the loans.
        EXPECT_FALSE(m.nayta_muokkaa_lainattuja->isHidden());
        valitse_pohja(m, "b.TXT");
        scripted().answerModal([](QDialog &l) {
            auto &f = static_cast<Tlainaa_form &>(l);
            f.kasetit_edit->setText("10");
            // Returning tape 10 inside the nested loan center frees Up (card 5), as the last check
            // confirms.
            QTest::mouseClick(f.palauta_button, Qt::LeftButton);
            return l.result();
        });
        QTest::mouseClick(m.nayta_muokkaa_lainattuja, Qt::LeftButton);
        // The body is rebuilt after the loan center closes: Up has gone and Alien remains.
        EXPECT_FALSE(m.email->toPlainText().contains("Up, ")) << s(m.email->toPlainText());
        EXPECT_TRUE(m.email->toPlainText().contains("Alien, "));
        return d.result();
    });
    tiedostohookit().tarkista_myohastymiset();
    EXPECT_TRUE(korttilista[5].lainassa.isEmpty());
}

TEST_F(Reminder, AProfileNameWithACommaIsFoundForTheBorrowerPickedFromIt)
{
    SmtpTestServer server;
    asetukset_form().smtp_palvelin.set(server.host());
    profiilit_tiedostoon("Smith, John\r\n\r\njohn@example.org\r\n## next profile\r\n");
    // Heat is freed so that tape 8 can be lent to the borrower picked below.
    korttilista[3].lainassa.clear(); // Heat, tape 8
    scripted().answerModal([](QDialog &d) {
        auto &f = static_cast<Tlainaa_form &>(d);
        // Picked from the borrower box's list with the mouse.
        f.lainaaja_edit->showPopup();
        QAbstractItemView *lista = f.lainaaja_edit->view();
        const QModelIndex profiili = lista->model()->index(f.lainaaja_edit->findText("Smith, John"), 0);
        EXPECT_TRUE(profiili.isValid());
        // The profile is picked with a real mouse click in the combo box's popup list.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(profiili).center());
        EXPECT_EQ(f.lainaaja_edit->currentText(), "Smith, John");
        f.kasetit_edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(f.kasetit_edit, "8");
        QTest::mouseClick(f.Lainaa_button, Qt::LeftButton);
        int rivi = -1;
        // The lent list shows the borrower without the comma, so the row is found by that text.
        for (int r = 1; r < f.lent_list->rowCount(); ++r)
            for (int c = 0; c < f.lent_list->columnCount(); ++c)
                if (f.lent_list->item(r, c) && f.lent_list->item(r, c)->text() == "Smith John")
                    rivi = r;
        EXPECT_GE(rivi, 1);
        f.lent_list->setCurrentCell(rivi, 1);
        QTest::mouseClick(f.sendEmail_button, Qt::LeftButton);
        return d.result();
    });
    scripted().answerModal([](QDialog &d) {
        auto &m = static_cast<Tkarhuemail_form &>(d);
        valitse_pohja(m, "b.TXT");
        QTest::mouseClick(m.email_send, Qt::LeftButton);
        EXPECT_FALSE(m.isVisible());
        return d.result();
    });
    form->ikkunat.lainaa_form();
    // Stored without the comma, as every borrower is.
    EXPECT_TRUE(korttilista[3].lainassa.startsWith("Smith John,")) << s(korttilista[3].lainassa);
    EXPECT_TRUE(viestit().empty()) << "the profile was found";
    ASSERT_EQ(server.messages().size(), 1);
    // The profile "Smith, John" is found for the stored name "Smith John", and the profiles file
    // is left unchanged.
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{"john@example.org"});
    EXPECT_EQ(readHomeFile("data/profiles.ini"), "Smith, John\r\n\r\njohn@example.org\r\n## next profile\r\n");
}
