/*
 * Builds and runs the reminder e-mail window for one borrower. The caller puts the borrower's name
 * in the window title; on each programmatic show, FormShow moves that name into
 * karhuttava_lainaaja, replaces the title with a localized caption, lists the .txt templates and
 * loads the one for the interface language. Loading a template fills the subject and body from
 * rakenna_muistutus, using the borrower's loans in korttilista. Sending gets the recipient from
 * the borrower profiles, builds an SMTP message from the settings and waits for the sender in a
 * local event loop. While m_lahettaa is set, Cancel, Esc and the close box do nothing.
 */
#include "lending/karhuemail_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "lending/lainaa_form_code.h"
#include "lending/lainaajaprofiilit_form_code.h"
#include "lending/lainaus.h"
#include "lending/lainausikkunat.h"
#include "main/main_form_code.h"
#include "net/smtp_lahettaja.h"
#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/enter_button.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"
#include "platform/text_lines.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Set by FormShow from the window title and read later by lue_pohja and vastaanottaja, so those
// work only after a show has run.
QString karhuttava_lainaaja;
// Resolved against the program folder by resolveStoredPath. lue_pohja appends the template name
// straight to it, so the trailing separator is part of the value.
QString pohjakansio = QStringLiteral("data\\templates\\");

namespace {

QString ohjelman_otsikko()
{
    // Empty when there is no main window. It serves as the program name in the reminder text and
    // in the mail's LocalProgram.
    return Main_form ? Main_form->windowTitle() : QString();
}

// The template named after the interface language ("English.txt" for
// English), else the first one.
int kielen_pohja(const QStringList &nimet)
{
    const QString kieli_txt = qlt::ansiLowerCase(asetukset_form().nakyva_kieli() + QStringLiteral(".txt"));
    for (qsizetype i = 0; i < nimet.size(); ++i)
        if (qlt::ansiLowerCase(nimet[i]) == kieli_txt)
            return int(i);
    return 0;
}

} // namespace

Tkarhuemail_form::Tkarhuemail_form(QWidget *parent, Tlainaa_form *lainauskeskus)
    : QDialog(parent)
    , m_lainauskeskus(lainauskeskus)
{
    setObjectName(QStringLiteral("karhuemail_form"));
    setFixedSize(kLeveys, kKorkeus);

    auto label = [this](const char *nimi, const QString &teksti, int x, int y, int w) {
        auto *l = new QLabel(teksti, this);
        l->setObjectName(QString::fromLatin1(nimi));
        l->setGeometry(x, y, w, 20);
        return l;
    };
    otsikko_label = label("otsikko_label", QStringLiteral("Viestin otsikko:"), 8, 8, 110);
    subject_edit = new QLineEdit(this);
    subject_edit->setObjectName(QStringLiteral("subject_edit"));
    subject_edit->setGeometry(120, 6, 281, 24);
    Label1 = label("Label1", QStringLiteral("Viesti tiedostosta:"), 8, 36, 110);
    email_file = new QComboBox(this);
    email_file->setObjectName(QStringLiteral("email_file"));
    email_file->setGeometry(120, 34, 281, 24);
    viesti_label = label("viesti_label", QStringLiteral("Viesti:"), 8, 62, 110);
    email = new QPlainTextEdit(this);
    email->setObjectName(QStringLiteral("email"));
    email->setGeometry(8, 82, 393, 125);
    email->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    email->setTabChangesFocus(true);
    // Lets eventFilter swallow Return and Enter typed into the body.
    email->installEventFilter(this);

    auto nappi = [this](const char *nimi, const QString &teksti, int x, int w) {
        auto *b = new QPushButton(teksti, this);
        b->setObjectName(QString::fromLatin1(nimi));
        b->setGeometry(x, 215, w, 26);
        qlt::clickOnEnterWhenFocused(b);
        return b;
    };
    nayta_muokkaa_lainattuja = nappi("nayta_muokkaa_lainattuja", QStringLiteral("Näytä/muokkaa lainattuja elokuvia"), 8, 215);
    email_send = nappi("email_send", QStringLiteral("Lähetä"), 229, 84);
    peruuta_button = nappi("peruuta_button", QStringLiteral("Peruuta"), 317, 84);

    // textActivated fires only on the user's choice, not on the setCurrentIndex in FormShow, which
    // loads its template itself. The cancel button is the only handler connected without guarded.
    connect(email_file, &QComboBox::textActivated, this, [this] { qlt::guarded([this] { email_fileChange(); }); });
    connect(nayta_muokkaa_lainattuja, &QPushButton::clicked, this,
            [this] { qlt::guarded([this] { nayta_muokkaa_lainattujaClick(); }); });
    connect(email_send, &QPushButton::clicked, this, [this] { qlt::guarded([this] { email_sendClick(); }); });
    connect(peruuta_button, &QPushButton::clicked, this, [this] { peruuta_buttonClick(); });
}

QStringList Tkarhuemail_form::pohjat()
{
    // No folder gives an empty list. The list is filtered to ".txt" in any case and sorted by
    // name, ignoring case.
    const std::optional<QString> kansio = qlt::resolveStoredPath(qlt::programHome(), pohjakansio);
    if (!kansio)
        return {};
    QStringList nimet;
    for (const QString &nimi : QDir(*kansio).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (nimi.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            nimet << nimi;
    return nimet;
}

void Tkarhuemail_form::lue_pohja(const QString &nimi)
{
    // Cleared first, so any failure below leaves an empty body.
    email->clear();
    const std::optional<QString> polku = qlt::resolveStoredPath(qlt::programHome(), pohjakansio + nimi);
    QFile f(polku.value_or(QString()));
    // Short-circuit order: the file, built with an empty path when unresolved, is opened only when
    // a path and a name exist. An empty name, as with no templates, is reported as "No such file
    // or directory" instead of a file error.
    if (!polku || nimi.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        qlt::errorBox(QDir::toNativeSeparators(pohjakansio + nimi) + QStringLiteral(": ")
                      + (nimi.isEmpty() ? QStringLiteral("No such file or directory") : f.errorString()));
        return;
    }
    // Read as CP-1252 text and split into lines before the reminder is built from them.
    const QStringList rivit = qlt::splitTextLines(qlt::fromCp1252(f.readAll()));
    const TMuistutus m = rakenna_muistutus(rivit, korttilista, karhuttava_lainaaja,
                                           {ohjelman_otsikko(), asetukset_form().email_nimi()});
    subject_edit->setText(m.otsikko);
    email->setPlainText(m.rivit.join(u'\n'));
}

void Tkarhuemail_form::FormShow()
{
    // When the loan center is already on screen, the button to open it again is hidden.
    nayta_muokkaa_lainattuja->setVisible(!(m_lainauskeskus && m_lainauskeskus->isVisible()));
    // The title holds the borrower on entry and is replaced two lines below, so this must run once
    // per show.
    karhuttava_lainaaja = windowTitle();
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%loaner%"), karhuttava_lainaaja);
    setWindowTitle(kieli.hae_muuttujin(QStringLiteral("RemindMail.SendMail")));
    email_file->clear();
    email->clear();
    const QStringList nimet = pohjat();
    for (const QString &nimi : nimet)
        debuggaa(nimi);
    email_file->addItems(nimet);
    // With no templates nothing is selected, currentText is empty and lue_pohja shows its error.
    if (!nimet.isEmpty())
        email_file->setCurrentIndex(kielen_pohja(nimet));
    lue_pohja(email_file->currentText());
}

void Tkarhuemail_form::email_fileChange()
{
    lue_pohja(email_file->currentText());
}

void Tkarhuemail_form::nayta_muokkaa_lainattujaClick()
{
    if (m_lainauskeskus)
        m_lainauskeskus->nayta_modaalisti();
    // Reloads after the loans were edited so the body lists them as they are now; any edits to the
    // body are lost.
    lue_pohja(email_file->currentText());
}

QString Tkarhuemail_form::vastaanottaja()
{
    Tlainaajaprofiilit_form profiilit_ikkuna(this);
    // Runs until an address is found or the user answers anything but Yes. Yes opens the profiles
    // window modally and then tries again.
    for (;;) {
        const QString osoite = profiilit_ikkuna.hae_sahkoposti(karhuttava_lainaaja).trimmed();
        if (!osoite.isEmpty())
            return osoite;
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%loaner%"), karhuttava_lainaaja);
        const int vastaus = qlt::ui().messageDlg(kieli.hae_muuttujin(QStringLiteral("RemindMail.ProfileNotFound")),
                                                 qlt::MsgType::Warning, qlt::Buttons::YesNoKeep);
        if (vastaus != qlt::mrYes) {
            qlt::errorBox(kieli.hae(QStringLiteral("RemindMail.CannotSendWithoutProfile")));
            return QString();
        }
        qlt::ui().execModal(profiilit_ikkuna);
    }
}

void Tkarhuemail_form::email_sendClick()
{
    // Does nothing while a send is running or when the e-mail settings fail their check.
    if (m_lahettaa || !asetukset_form().tarkista_email_asetukset())
        return;
    const Tasetukset_store &a = asetukset_form();
    TSmtpViesti v;
    v.Host = a.smtp_palvelin();
    // A user name is sent only when logon is on and the name is not empty.
    if (!a.email_username().isEmpty() && a.email_logon())
        v.UserID = a.email_username();
    v.Body = email->toPlainText();
    v.ReplyTo = a.email_addr();
    v.FromAddress = a.email_addr();
    v.Subject = subject_edit->text();

    const QString osoite = vastaanottaja();
    if (osoite.isEmpty())
        return;
    debuggaa(QStringLiteral("mail TO: ") + osoite);
    v.ToAddress = osoite;
    v.FromName = a.email_nimi();
    v.LocalProgram = ohjelman_otsikko();
    v.Date = QDateTime(lainauspaiva_tanaan(), QTime::currentTime());
    // virheellinen_osoite returns the faulty address, and the send stops before the window is
    // disabled.
    if (const std::optional<QString> vika = virheellinen_osoite(v)) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%address%"), *vika);
        qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("EmailDB.Errors.InvalidAddress")));
        return;
    }

    // Saved because the title is the localized caption, which is restored after the send.
    const QString otsikko = windowTitle();
    setWindowTitle(kieli.hae(QStringLiteral("RemindMail.Sending")));
    setEnabled(false);
    m_lahettaa = true;
    // Stays Epaonnistui until valmis reports a result.
    TSmtpTulos tulos = TSmtpTulos::Epaonnistui;
    {
        TSmtpLahettaja lahettaja;
        QEventLoop silmukka;
        connect(&lahettaja, &TSmtpLahettaja::valmis, &silmukka, [&](TSmtpTulos t, const QString &tiedot) {
            tulos = t;
            debuggaa(tiedot);
            silmukka.quit();
        });
        lahettaja.laheta(v);
        // The window keeps painting; the user's input waits.
        silmukka.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_lahettaa = false;
    setEnabled(true);
    setWindowTitle(otsikko);
    // Only Lahetetty closes the window, with mrOk; on either error it stays open for another try.
    switch (tulos) {
    case TSmtpTulos::Lahetetty:
        done(qlt::mrOk);
        break;
    case TSmtpTulos::TunnistusEpaonnistui:
        qlt::errorBox(kieli.hae(QStringLiteral("EmailDB.Errors.SMTPAuthFailed")));
        break;
    case TSmtpTulos::Epaonnistui:
        qlt::errorBox(kieli.hae(QStringLiteral("EmailDB.Errors.SendFailed")));
        break;
    }
}

void Tkarhuemail_form::peruuta_buttonClick()
{
    // Ignored while a send is running.
    if (!m_lahettaa)
        done(qlt::mrCancel);
}

void Tkarhuemail_form::reject()
{
    // Esc and the window manager go through the same send guard as the button.
    peruuta_buttonClick();
}

void Tkarhuemail_form::closeEvent(QCloseEvent *event)
{
    if (m_lahettaa)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool Tkarhuemail_form::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter are consumed in the body; every other key passes on.
    if (watched == email && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tkarhuemail_form::showEvent(QShowEvent *event)
{
    // Centred before the base show; FormShow runs only for programmatic shows, not for restores by
    // the window system.
    keskita_naytolle(*this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        qlt::guarded([this] { FormShow(); });
}
