/*
 * Downloads a newer shared movie database into "updated.qlt", rejects it if it is no good, and
 * installs it as "dbase.qlt", keeping the previous one as "vanha_dbase.qlt". A click on Päivitä
 * runs paivita_buttonClick, which calls lataa to fetch the file inside a nested event loop, then
 * epaonnistui on failure, then a size check and a trial read, and finally asenna to rename the
 * files and reload the in-memory database. m_keskeytetty tells a user abort apart from other
 * cancellations, and m_saa_sulkea keeps the window open until OK has been pressed. A file-scope
 * counter drives the progress spinner for every dialog of the run.
 */
#include "internet/update_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/main_form_text.h"
#include "core/sisainen_haku.h"
#include "core/tiedostonkasittely.h"
#include "internet/imdb_sivut.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"
#include "platform/save_file.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSaveFile>

namespace {

// All four names are relative, so QFile resolves them against the process's current directory.
const QString kPaivitys = QStringLiteral("updated.qlt");
const QString kTietokanta = QStringLiteral("dbase.qlt");
const QString kVanha = QStringLiteral("vanha_dbase.qlt");
const QString kOtsake = QStringLiteral("Head.txt");

// Lives at file scope, so every Tupdate_form of the run shares it; update_pakettilaskuri hands out
// a reference to it.
int paketit = 0;

// The result of remove is ignored, so a file that cannot be deleted stays without any message.
void poista_jos_on(const QString &nimi)
{
    if (QFile::exists(nimi))
        QFile::remove(nimi);
}

} // namespace

// Returns a reference, so callers can both read and set the shared counter.
int &update_pakettilaskuri()
{
    return paketit;
}

// CustomizeWindowHint with only a title and a close button leaves the window without minimise or
// maximise buttons.
Tupdate_form::Tupdate_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("update_form"));
    setWindowTitle(QStringLiteral("Päivitä tietokanta..."));
    setFixedSize(kLeveys, kKorkeus);

    logi_label = new QLabel(QStringLiteral("Loki:"), this);
    logi_label->setObjectName(QStringLiteral("logi_label"));
    logi_label->setFont(QFont(QStringLiteral("Arial Black"), 9));
    logi_label->setAttribute(Qt::WA_TranslucentBackground);
    logi_label->setGeometry(8, 6, 120, 18);

    logi = new QListWidget(this);
    logi->setObjectName(QStringLiteral("logi"));
    QFont mono(QStringLiteral("Courier New"), 9);
    mono.setStyleHint(QFont::Monospace);
    logi->setFont(mono);
    logi->setSelectionMode(QAbstractItemView::SingleSelection);
    logi->setGeometry(8, 26, kLeveys - 16, 150);

    tilanne = new QLabel(this);
    tilanne->setObjectName(QStringLiteral("tilanne"));
    tilanne->setAttribute(Qt::WA_TranslucentBackground);
    tilanne->setGeometry(8, 182, 200, 16);

    paivita_button = new QPushButton(QStringLiteral("Päivitä"), this);
    paivita_button->setObjectName(QStringLiteral("paivita_button"));
    paivita_button->setGeometry(kLeveys - 168, 196, 75, 25);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    ok_button->setGeometry(kLeveys - 83, 196, 75, 25);
    // With autoDefault off, Enter in the dialog presses neither button.
    for (QPushButton *b : {paivita_button, ok_button})
        b->setAutoDefault(false);

    // Only the update goes through qlt::guarded; OK and the packet handler are called directly.
    connect(paivita_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { paivita_buttonClick(); }); });
    connect(ok_button, &QPushButton::clicked, this, [this] { ok_buttonClick(); });
    connect(&m_http, &qlt::HttpClient::dataReceived, this, [this] { httpPacketRecvd(); });
}

Tupdate_form::~Tupdate_form() = default;

void Tupdate_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window is centred on its screen each time it is shown, and then takes its colours.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void Tupdate_form::FormShow()
{
    QPalette p = logi_label->palette();
    // An invalid colour, meaning the setting is unset, leaves the palette's own WindowText.
    const QColor vari = asetukset_form().asetukset.Others_normal;
    if (vari.isValid())
        p.setColor(QPalette::WindowText, vari);
    logi_label->setPalette(p);
}

void Tupdate_form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The window brush fills the whole area first, so whatever the background image does not cover
    // is still painted; the image is drawn unscaled at the top-left corner.
    p.fillRect(rect(), palette().window());
    if (!taustakuva_muut.isNull())
        p.drawImage(0, 0, taustakuva_muut);
}

void Tupdate_form::reject()
{
    // During a transfer Esc only aborts it. Afterwards Esc closes the window only once
    // m_saa_sulkea is set, which only ok_buttonClick does, so otherwise it does nothing.
    if (m_http.running())
        keskeyta();
    else if (m_saa_sulkea)
        QDialog::reject();
}

// The close box ends a running transfer; once none runs it leaves as OK does.
void Tupdate_form::closeEvent(QCloseEvent *event)
{
    if (m_saa_sulkea) {
        QDialog::closeEvent(event);
        return;
    }
    // While buttons are disabled between phases (for example during installation), the close box
    // neither aborts nor closes.
    event->ignore();
    if (m_http.running())
        keskeyta();
    else if (ok_button->isEnabled())
        ok_buttonClick();
}

void Tupdate_form::keskeyta()
{
    // The flag is set before abort, so that lataa's Cancelled case can tell this abort from any
    // other cancellation.
    m_keskeytetty = true;
    m_http.abort();
}

void Tupdate_form::ok_buttonClick()
{
    if (m_http.running())
        return;
    // The main window is enabled before the dialog closes and shown after it.
    if (Main_form)
        Main_form->setEnabled(true);
    // Set before accept, so that closeEvent and reject let the window go from here on.
    m_saa_sulkea = true;
    accept();
    if (Main_form)
        Main_form->show();
}

QStringList Tupdate_form::lokirivit() const
{
    QStringList out;
    for (int i = 0; i < logi->count(); ++i)
        out << logi->item(i)->text();
    return out;
}

void Tupdate_form::kirjaa(const QString &rivi)
{
    logi->addItem(rivi);
    logi->scrollToBottom();
}

// ---------------------------------------------------------------- HTTP events

void Tupdate_form::httpAboutToSend()
{
    kirjaa(QStringLiteral("Yhdistetään palvelimelle"));
}

void Tupdate_form::httpRedirect()
{
    kirjaa(QStringLiteral("Yhteys ohjattu toiseen osoitteeseen..."));
}

void Tupdate_form::httpSuccess()
{
    kirjaa(QStringLiteral("Tiedosto vastaanotettu"));
}

void Tupdate_form::httpFailure()
{
    kirjaa(QStringLiteral("VIRHE: HTTP Failure"));
    kirjaa(QStringLiteral("       Uudempaa tietokantaa ei ole palvelimella"));
    // A failed request also removes whatever partial file it left.
    poista_jos_on(kPaivitys);
}

void Tupdate_form::httpConnectionFailed()
{
    kirjaa(QStringLiteral("VIRHE: Yhteys palvelimelle katkennut, keskeytetään"));
    // The abort comes after the log line, and the partial download is then removed.
    m_http.abort();
    poista_jos_on(kPaivitys);
}

void Tupdate_form::httpInvalidHost()
{
    kirjaa(QStringLiteral("VIRHE: Yhteyttä palvelimelle ei saatu,"));
    kirjaa(QStringLiteral("       tarkista internet yhteytesi"));
    m_http.abort();
}

void Tupdate_form::httpAuthenticationNeeded()
{
    kirjaa(QStringLiteral("VIRHE: [#2] Authentication Needed"));
    kirjaa(QStringLiteral("       emailaa tästä tekijälle"));
}

void Tupdate_form::httpPacketRecvd()
{
    QString teksti = QStringLiteral("Vastaanotetaan tiedostoa ");
    // The spinner shows '|' for packets 1–5, '/' for 6–10, '-' for 11–15 and '\\' for 16–20. At 25
    // the counter goes back to 0 and no mark is shown, so the next packet is 1 and '|' again.
    ++paketit;
    if (paketit >= 1 && paketit <= 5)
        teksti += u'|';
    else if (paketit >= 6 && paketit <= 10)
        teksti += u'/';
    else if (paketit >= 11 && paketit <= 15)
        teksti += u'-';
    else if (paketit >= 16 && paketit <= 20)
        teksti += u'\\';
    else if (paketit >= 25)
        paketit = 0;
    tilanne->setText(teksti);
}

// ---------------------------------------------------------------- the update

bool Tupdate_form::lataa()
{
    // With no usable address the function returns false without logging; the caller's epaonnistui
    // then logs the failure.
    const auto osoite = imdb::paivitystiedoston_osoite(asetukset_form().asetukset.paivitysosoite, kPaivitys);
    if (!osoite)
        return false;

    qlt::HttpRequest pyynto;
    pyynto.url = *osoite;
    // The reply body is written straight into "updated.qlt".
    pyynto.targetFile = kPaivitys;
    pyynto.connectTimeoutMs = oletus_yhteysaika;
    pyynto.stallTimeoutMs = oletus_hiljaisuus;
    pyynto.totalTimeoutMs = oletus_enimmaisaika;
    pyynto.maxBytes = oletus_enimmaiskoko;
    // pyynto.proxy stays empty: the update goes without a proxy.

    qlt::HttpResult tulos;
    // The nested loop keeps lataa waiting until the transfer finishes, while the rest of the event
    // processing goes on.
    QEventLoop silmukka;
    // The lambda captures locals by reference, so the connection is kept and removed before those
    // locals go out of scope.
    const auto yhteys = connect(&m_http, &qlt::HttpClient::finished, &silmukka, [&](const qlt::HttpResult &r) {
        tulos = r;
        silmukka.quit();
    });
    httpAboutToSend();
    // Reset before each start, so an abort of an earlier transfer cannot mark this one.
    m_keskeytetty = false;
    // A refused start never emits finished, so the loop must not be entered.
    if (!m_http.start(pyynto)) {
        disconnect(yhteys);
        httpFailure();
        return false;
    }
    // Input goes on, so that Esc and the close box can end the transfer; the
    // disabled buttons drop what reaches them.
    silmukka.exec();
    disconnect(yhteys);

    if (!tulos.headers.isEmpty()) {
        // QSaveFile replaces "Head.txt" only on commit, so an earlier copy survives a failed
        // write.
        QSaveFile otsake(kOtsake);
        if (otsake.open(QIODevice::WriteOnly))
            qlt::writeAndCommit(otsake, tulos.headers);
    }
    // A redirect is logged only when a reply came and the final URL differs from the one
    // requested.
    if (tulos.status != 0 && !tulos.effectiveUrl.isEmpty() && tulos.effectiveUrl != pyynto.url)
        httpRedirect();

    // Transport errors are checked before the HTTP status; each of them ends the download with
    // false.
    switch (tulos.error) {
    case qlt::HttpError::None:
        break;
    case qlt::HttpError::HostNotFound:
        httpInvalidHost();
        return false;
    case qlt::HttpError::Refused:
    case qlt::HttpError::TimedOut:
    case qlt::HttpError::CutOff:
        httpConnectionFailed();
        return false;
    case qlt::HttpError::TooLarge:
        kirjaa(QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"));
        kirjaa(QStringLiteral("       Vastaanotettun tiedoston koko on väärä"));
        return false;
    case qlt::HttpError::Cancelled:
        // Only an abort from keskeyta gets the message that the old database is kept; any other
        // cancellation is reported as a plain failure.
        if (m_keskeytetty) {
            kirjaa(QStringLiteral("VIRHE: Päivitys keskeytetty,"));
            kirjaa(QStringLiteral("       vanha tietokanta säilyy"));
            return false;
        }
        httpFailure();
        return false;
    default:
        httpFailure();
        return false;
    }
    // 401 and 407 ask for credentials, which this request never sends.
    if (tulos.status == 401 || tulos.status == 407) {
        httpAuthenticationNeeded();
        return false;
    }
    // Another error reply keeps its body for the scan below.
    if (!tulos.success())
        return false;
    // Logged only after the transport and the status have both passed.
    httpSuccess();
    return true;
}

void Tupdate_form::epaonnistui()
{
    kirjaa(QStringLiteral("VIRHE: Päivitys epäonnistui!"));
    // Latin-1 maps every byte to a character, so any content can be scanned. Each line holding
    // "404 Not Found" adds the two lines to the log, and the file is deleted afterwards either
    // way.
    QFile f(kPaivitys);
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            const QString rivi = QString::fromLatin1(f.readLine());
            if (sisaltaa(QStringLiteral("404 Not Found"), rivi)) {
                kirjaa(QStringLiteral("VIRHE: HTTP virhe 404,"));
                kirjaa(QStringLiteral("       tiedostoa ei löydy palvelimelta"));
            }
        }
        f.close();
    }
    poista_jos_on(kPaivitys);
}

bool Tupdate_form::nimea(const QString &from, const QString &to)
{
    // Without a source it returns false and tries nothing; when the nimea_uudelleen hook is set,
    // it replaces QFile::rename.
    if (!QFile::exists(from))
        return false;
    return nimea_uudelleen ? nimea_uudelleen(from, to) : QFile::rename(from, to);
}

void Tupdate_form::asenna()
{
    kirjaa(QString());
    kirjaa(QStringLiteral("Asennetaan uusi tietokanta"));
    // QFile::rename does not overwrite an existing file, so the old backup is removed first.
    poista_jos_on(kVanha);
    // True only when a database existed and was moved aside.
    const bool varmuuskopio = nimea(kTietokanta, kVanha);
    bool asennettu = nimea(kPaivitys, kTietokanta);
    if (!asennettu) {
        // The old database goes back in place of the one that did not come.
        if (varmuuskopio && !QFile::exists(kTietokanta))
            nimea(kVanha, kTietokanta);
        // After a failed rename the download is removed, so nothing from it is retried later.
        poista_jos_on(kPaivitys);
    }
    // Success needs both the rename and an existing "dbase.qlt" afterwards.
    if (asennettu && QFile::exists(kTietokanta))
        kirjaa(QStringLiteral("Päivitys suoritettu"));
    else
        kirjaa(QStringLiteral("VIRHE: [#1] Päivityksessä! emailaa tästä tekijälle!"));
    // The loaded database and its index are dropped and read again from the new file; if no
    // "dbase.qlt" remains, they stay empty.
    tietokanta.clear();
    pudota_tietokannan_hakemisto();
    if (QFile::exists(kTietokanta))
        lue_sisainen_tietokanta();
}

void Tupdate_form::paivita_buttonClick()
{
    // 1
    const bool paaikkuna_esilla = Main_form && Main_form->isVisible();
    // Remembered so that the main window is shown again only if it was visible before.
    if (paaikkuna_esilla)
        Main_form->hide();
    // Both buttons are disabled so that OK cannot close the window mid-update and the update
    // cannot start again.
    ok_button->setEnabled(false);
    paivita_button->setEnabled(false);
    // 2, 3, 4
    poista_jos_on(kPaivitys);
    bool ladattu = false;
    // If lataa throws inside guarded, ladattu stays false and epaonnistui cleans up.
    qlt::guarded([&] { ladattu = lataa(); });
    if (!ladattu)
        epaonnistui();
    // 5
    if (QFile::exists(kPaivitys)) {
        const qint64 uusi = tiedoston_koko(kPaivitys);
        // A download smaller than the installed database but over 100 bytes is rejected. Example:
        // against 5,000,000 bytes, 4,000,000 is rejected, while 80 bytes passes here and meets the
        // trial read.
        if (uusi < tiedoston_koko(kTietokanta) && uusi > 100) {
            kirjaa(QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"));
            kirjaa(QStringLiteral("       Vastaanotettun tiedoston koko on väärä"));
            poista_jos_on(kPaivitys);
        }
    }
    // Only a readable collection that holds cards may take the database's place.
    if (QFile::exists(kPaivitys)) {
        TOmaList kokeilu;
        // Reads the file into a throwaway list; a read failure or a count below 2 rejects it.
        if (!lue_kokoelma_hiljaa(kPaivitys, kokeilu) || kokeilu.count() < 2) {
            kirjaa(QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"));
            kirjaa(QStringLiteral("       Vastaanotettu tiedosto ei ole tietokanta"));
            poista_jos_on(kPaivitys);
        }
    }
    // 6
    if (QFile::exists(kPaivitys))
        asenna();
    // 7
    if (paaikkuna_esilla)
        Main_form->show();
    // Clicks and keys that came while the buttons were disabled reach them
    // now, still disabled, and are dropped.
    QCoreApplication::processEvents();
    // Re-enabled only after processEvents has dropped the input that arrived while the buttons
    // were disabled.
    ok_button->setEnabled(true);
    paivita_button->setEnabled(true);
    // Brought back to the front, since the main window may just have been shown over it.
    activateWindow();
    setFocus();
    // Clears the spinner text.
    tilanne->clear();
}

void kytke_update_form(TMain_form &main)
{
    // Each run of the command builds a fresh dialog, shows it modally and destroys it on return.
    main.ikkunat.update_form = [] {
        Tupdate_form form;
        qlt::ui().execModal(form);
    };
}
