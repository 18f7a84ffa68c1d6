// E-mail from the main window: feedback to the program's maker, and the open
// collection sent to the maker or to an address, with or without covers.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "core/ZLIBArchive.h"
#include "net/smtp_lahettaja.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <memory>

namespace {

// The name of the card-text entry inside the collection archive. It is used both as the entry to
// extract and as the name of the work file under the home path.
const QString kTeksti = QString::fromUtf16(kAvattu);
// The work archive that holds only the card text, built when the collection goes without covers.
const QString kMailattava = QStringLiteral("mailataan.$$$");

// Calls a hook only when one is set, so an unset hook is skipped instead of being called empty.
void kutsu(const std::function<void()> &f)
{
    if (f)
        f();
}

void kasittele_viestit()
{
    // Lets repaints and timers run while user input is held back, so no click can start a second
    // command meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The sender's fields common to every mail, read from the settings now.
TSmtpViesti perusviesti(const QString &ohjelma)
{
    const Tasetukset_store &a = asetukset_form();
    TSmtpViesti v;
    v.Host = a.smtp_palvelin();
    // A user ID is set only when a user name exists and logon is switched on; otherwise the
    // message keeps its default UserID.
    if (!a.email_username().isEmpty() && a.email_logon())
        v.UserID = a.email_username();
    v.ReplyTo = a.email_addr();
    v.FromAddress = a.email_addr();
    v.FromName = a.email_nimi();
    v.LocalProgram = ohjelma;
    v.Date = QDateTime::currentDateTime();
    return v;
}

// A close request while a mail goes out waits for its end.
class TSulkuvahti : public QObject {
public:
    // The filter lives exactly as long as this object, so a scope of the sending bounds the time
    // when close requests are held.
    explicit TSulkuvahti(QWidget *ikkuna) : m_ikkuna(ikkuna) { ikkuna->installEventFilter(this); }
    ~TSulkuvahti() override { m_ikkuna->removeEventFilter(this); }
    bool pyydetty() const { return m_pyydetty; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A close of the watched window is swallowed and remembered; the caller replays it once
        // the mail has finished.
        if (watched == m_ikkuna && event->type() == QEvent::Close) {
            m_pyydetty = true;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget *m_ikkuna;
    bool m_pyydetty = false;
};

// Deletes the work files of a collection mail however the command ends.
class TTyotiedostot {
public:
    // Every registered path is removed on destruction, also while an exception unwinds; removing a
    // file that is already gone just fails quietly.
    ~TTyotiedostot()
    {
        for (const QString &t : m_poistettavat)
            QFile::remove(t);
    }
    void lisaa(const QString &polku) { m_poistettavat << polku; }

private:
    QStringList m_poistettavat;
};

// Returns false when either file is missing, so a not-yet-existing attachment always counts as a
// different file; canonical paths make two spellings of one file compare equal.
bool sama_tiedosto(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

QString lahetettava_tiedostonimi(const QString &lahettaja)
{
    // Control characters, DEL and the path-reserved characters become underscores, then every ".."
    // becomes one underscore. For example "A/B..c" becomes "A_B..c", then "A_B_c", giving
    // "snd_A_B_c.qlt".
    QString nimi = lahettaja;
    for (QChar &c : nimi)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    nimi.replace(QStringLiteral(".."), QStringLiteral("_"));
    return QStringLiteral("snd_") + nimi + QStringLiteral(".qlt");
}

TMain_form::TPalaute TMain_form::kysy_palaute(const std::optional<QString> &osoite)
{
    // Without a feedback window hook this returns a default-constructed TPalaute.
    return ikkunat.palaute_form ? ikkunat.palaute_form(osoite) : TPalaute{};
}

// Goes on only when the email settings pass their check and the feedback window returns kLaheta;
// any other result, or no feedback window at all, sends nothing.
void TMain_form::LahetaSahkopostiaTekijalleClick()
{
    if (!asetukset_form().tarkista_email_asetukset())
        return;
    const TPalaute palaute = kysy_palaute(std::nullopt);
    if (palaute.tulos != TPalaute::kLaheta)
        return;
    // The settings are read only now: the feedback window may have changed them.
    TSmtpViesti v = perusviesti(windowTitle());
    v.Body = palaute.teksti;
    v.Subject = QStringLiteral("Palautetta, ") + windowTitle();
    v.ToAddress = asetukset_form().asetukset.palauteosoite;
    laheta_sahkoposti(v, kieli.hae(QStringLiteral("Main.Emailing")));
}

void TMain_form::Laheta_tietokantaClick()
{
    laheta_tietokanta(true);
}

void TMain_form::MailaaTietokantaClick()
{
    laheta_tietokanta(false);
}

// Sends the saved collection file, either to the feedback address (tekijalle) or to an address the
// user types. Without covers, only the card text is packed into an archive of its own and
// attached.
void TMain_form::laheta_tietokanta(bool tekijalle)
{
    if (!asetukset_form().tarkista_email_asetukset())
        return;
    // Unsaved edits would be missing from the file on disk, so a modified collection is refused.
    if (korttilista.muutettu) {
        qlt::errorBox(kieli.hae(QStringLiteral("EmailDB.DBModified")));
        return;
    }
    const QString kokoelma = tietokanta_tiedosto;
    if (!QFileInfo::exists(kokoelma)) {
        qlt::errorBox(QStringLiteral("Error: Cannot find database?! (networked?)"));
        return;
    }
    const QString avattu = qlt::homePath(kTeksti);
    const QString mailattava = qlt::homePath(kMailattava);
    // Leftovers from an earlier run are deleted first, and both paths are then registered so they
    // are deleted again however this command ends.
    QFile::remove(avattu);
    QFile::remove(mailattava);
    TTyotiedostot tyotiedostot;
    tyotiedostot.lisaa(avattu);
    tyotiedostot.lisaa(mailattava);

    QString viesti;
    QString osoite, aihe;
    // Only the address branch can clear this, so the mail to the maker always carries the
    // text-only archive.
    bool ilman_kansia = true;
    if (tekijalle) {
        if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("EmailDB.IncludeFeedback")), qlt::MsgType::Confirmation,
                                 qlt::Buttons::YesNo)
            == qlt::mrYes) {
            const TPalaute palaute = kysy_palaute(std::nullopt);
            // Any result but kPeruuta keeps the typed text; this is looser than the plain feedback
            // command, which needs kLaheta.
            if (palaute.tulos != TPalaute::kPeruuta)
                viesti = palaute.teksti;
        }
    } else {
        const QString otsikko = kieli.hae(QStringLiteral("EmailDB.SendEmailAttachment"));
        const std::optional<QString> o = qlt::ui().inputBox(otsikko, kieli.hae(QStringLiteral("EmailDB.Address")), QString());
        // Cancelling either input box ends the command before anything is built.
        if (!o)
            return;
        const std::optional<QString> a = qlt::ui().inputBox(otsikko, kieli.hae(QStringLiteral("EmailDB.Subject")), QString());
        if (!a)
            return;
        osoite = *o;
        aihe = *a;
        if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("EmailDB.IncludeMSG")), qlt::MsgType::Confirmation,
                                 qlt::Buttons::YesNo)
            == qlt::mrYes) {
            const TPalaute palaute = kysy_palaute(osoite);
            if (palaute.tulos != TPalaute::kPeruuta)
                viesti = palaute.teksti;
        }
        if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("EmailDB.IncludeCovers")), qlt::MsgType::Confirmation,
                                 qlt::Buttons::YesNo)
            == qlt::mrYes) {
            ilman_kansia = false;
        } else if (!on_arkisto(kokoelma)) {
            qlt::errorBox(QStringLiteral("Virhe: Tietokanta on vanhemmasta ohjelmaversiosta,\r"
                                         "tallenna tietokantasi ensin ja lähetä vasta sitten!"));
            return;
        }
    }

    if (ilman_kansia) {
        // The card text alone, in an archive of its own.
        TZLBArchive &zip = Zip();
        try {
            zip.OpenArchive(kokoelma);
            zip.ExtractFile(qlt::programHome(), kTeksti);
            zip.CloseArchive();
            zip.CreateArchive(mailattava);
            const bool lisatty = zip.AddFile(kTeksti);
            zip.CloseArchive();
            // AddFile's result is checked only after the archive is closed, so the failure path
            // never leaves it open.
            if (!lisatty)
                throw qlt::IoError(QStringLiteral("Error while saving!"));
        } catch (const qlt::IoError &) {
            // The archive is closed before rethrowing; the work files are still removed by
            // tyotiedostot while the exception unwinds.
            if (zip.IsOpen())
                zip.CloseArchive();
            throw;
        }
        QFile::remove(avattu);
    }

    kutsu(tiedostohookit().nayta_progress);
    kasittele_viestit();
    TSmtpViesti v = perusviesti(windowTitle());
    v.Body = viesti;
    if (tekijalle) {
        v.Subject = QStringLiteral("Quillotheque, Tietokanta päivitys");
        v.ToAddress = asetukset_form().asetukset.palauteosoite;
    } else {
        v.Subject = aihe;
        v.ToAddress = osoite;
    }
    kasittele_viestit();

    const QString nimi = lahetettava_tiedostonimi(asetukset_form().email_nimi());
    const QString liite = qlt::homePath(nimi);
    // The text-only archive when it was built, otherwise the collection itself, covers included.
    const QString lahde = QFileInfo::exists(mailattava) ? mailattava : kokoelma;
    // The open collection itself is never overwritten nor deleted.
    if (!sama_tiedosto(liite, kokoelma)) {
        // Registered only when it is a separate file, so the collection itself is never
        // overwritten or deleted.
        tyotiedostot.lisaa(liite);
        // QFile::copy does not overwrite an existing target, so a stale copy is removed first.
        QFile::remove(liite);
        if (!QFile::copy(lahde, liite)) {
            kutsu(tiedostohookit().sulje_progress);
            qlt::errorBox(QStringLiteral("Error #1257 while copying file (hard drive full?)"));
            return;
        }
    }
    QFile tiedosto(liite);
    if (!tiedosto.open(QIODevice::ReadOnly)) {
        kutsu(tiedostohookit().sulje_progress);
        qlt::errorBox(QStringLiteral("Error #1257 while copying file (hard drive full?)"));
        return;
    }
    // The whole file is read into memory and attached under the cleaned sender-based name.
    v.Attachments << TSmtpLiite{nimi, tiedosto.readAll()};
    tiedosto.close();
    // The busy window of this command is the sending's own.
    kutsu(tiedostohookit().sulje_progress);
    laheta_sahkoposti(v, kieli.hae(QStringLiteral("EmailDB.SendingEmail")));
}

bool TMain_form::laheta_sahkoposti(const TSmtpViesti &viesti, const QString &otsikko)
{
    // A bad address is shown by name in the error, and nothing is sent.
    if (const std::optional<QString> vika = virheellinen_osoite(viesti)) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%address%"), *vika);
        qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("EmailDB.Errors.InvalidAddress")));
        return false;
    }
    kutsu(tiedostohookit().nayta_progress);
    const QString vanha = windowTitle();
    setWindowTitle(otsikko);
    setEnabled(false);

    // Stays a failure unless the sender's valmis signal reports otherwise.
    TSmtpTulos tulos = TSmtpTulos::Epaonnistui;
    QString tiedot;
    {
        // This scope ends the close filter, the sender and the loop before the method returns, so
        // the queued close below runs unfiltered.
        TSulkuvahti vahti(this);
        TSmtpLahettaja lahettaja;
        QEventLoop silmukka;
        // The lambda captures locals by reference; this holds only because the loop runs and ends
        // inside this scope.
        connect(&lahettaja, &TSmtpLahettaja::valmis, &silmukka, [&](TSmtpTulos t, const QString &d) {
            tulos = t;
            tiedot = d;
            silmukka.quit();
        });
        // Published so that SmtpTyoskentelee can run this loop; it is cleared afterwards, which
        // makes any later call a no-op.
        m_smtp_silmukka = &silmukka;
        lahettaja.laheta(viesti);
        SmtpTyoskentelee();
        m_smtp_silmukka = nullptr;
        // Whatever detail text the sender sent with valmis goes to the debug log.
        debuggaa(tiedot);
        switch (tulos) {
        case TSmtpTulos::Lahetetty: SMTPSuccess(); break;
        case TSmtpTulos::TunnistusEpaonnistui: SMTPAuthenticationFailed(); break;
        case TSmtpTulos::Epaonnistui: SMTPFailure(); break;
        }
        // The window is re-enabled and retitled before a replayed close, so it closes in its usual
        // state.
        setEnabled(true);
        setWindowTitle(vanha);
        if (vahti.pyydetty())
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
    return tulos == TSmtpTulos::Lahetetty;
}

void TMain_form::SmtpTyoskentelee()
{
    if (m_smtp_silmukka)
        m_smtp_silmukka->exec(QEventLoop::ExcludeUserInputEvents);
}

void TMain_form::SMTPSuccess()
{
    // Closes the busy window opened when sending began, then reports success.
    kutsu(tiedostohookit().sulje_progress);
    qlt::ui().showMessage(kieli.hae(QStringLiteral("EmailDB.EmailSentSuccessfully")));
}

void TMain_form::SMTPFailure()
{
    // Closes the busy window before the failure message, so the message is not hidden behind it.
    kutsu(tiedostohookit().sulje_progress);
    qlt::errorBox(kieli.hae(QStringLiteral("EmailDB.Errors.SendFailed")));
}

void TMain_form::SMTPAuthenticationFailed()
{
    // Kept apart from a general failure so the user is told that the login itself was rejected.
    kutsu(tiedostohookit().sulje_progress);
    qlt::errorBox(kieli.hae(QStringLiteral("EmailDB.Errors.SMTPAuthFailed")));
}
