/*
 * Writes the open collection as an HTML list from the chosen template and sends it over FTP,
 * driven by a chain of client signals. showEvent starts a one-shot 100 ms timer, and yhdista then
 * checks the settings and logs in. LoggedIn leads to laheta_lista, which generates and uploads the
 * file; FileStored leads to lopeta_yhteys, which quits and may close the window after two seconds.
 * template_nimi must be set before the window is shown. done stops both timers and ends any open
 * connection, and the destructor deletes the client and the generated file.
 */
#include "internet/upload_movielist_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "internet/mftp_messenger.h"
#include "internet/tallenna_html_lista.h"
#include "net/mftp.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QFile>
#include <QListWidget>
#include <QStatusBar>
#include <QTimer>

Tupload_movielist_form::Tupload_movielist_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("upload_movielist_form"));
    setFixedSize(480, 360);

    ftplog = new QListWidget(this);
    ftplog->setObjectName(QStringLiteral("ftplog"));
    ftplog->setGeometry(8, 8, 464, 132);

    MFtp = new TMFtp(this);
    MFtp->setObjectName(QStringLiteral("MFtp"));
    MFtpMessenger = new TMFtpMessenger(this);
    MFtpMessenger->setObjectName(QStringLiteral("MFtpMessenger"));
    MFtpMessenger->setGeometry(8, 146, 464, 180);
    // The messenger is given this window's client.
    MFtpMessenger->setFtp(MFtp);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 334, 480, 26);
    StatusBar->setSizeGripEnabled(false);

    UploadTimer = new QTimer(this);
    UploadTimer->setObjectName(QStringLiteral("UploadTimer"));
    // The upload starts 100 ms after showing, from the event loop rather than inside showEvent.
    UploadTimer->setInterval(100);
    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    // Delay between a successful upload and the automatic close.
    CloseTimer->setInterval(2000);

    connect(UploadTimer, &QTimer::timeout, this, &Tupload_movielist_form::UploadTimerTimer);
    connect(CloseTimer, &QTimer::timeout, this, &Tupload_movielist_form::CloseTimerTimer);
    // The login handler generates and uploads the list, so it runs through qlt::guarded.
    connect(MFtp, &TMFtp::LoggedIn, this, [this] { qlt::guarded([this] { MFtpLoggedIn(); }); });
    connect(MFtp, &TMFtp::FtpNeedInfo, this, &Tupload_movielist_form::MFtpFtpNeedInfo);
    connect(MFtp, &TMFtp::FileStored, this, &Tupload_movielist_form::MFtpFileStored);
    connect(MFtp, &TMFtp::FileTransferred, this, &Tupload_movielist_form::MFtpFileTransferred);
    connect(MFtp, &TMFtp::DirectoryChanged, this, &Tupload_movielist_form::MFtpDirectoryChanged);
    connect(MFtp, &TMFtp::FtpError, this, &Tupload_movielist_form::MFtpFtpError);
    connect(MFtp, &TMFtp::Aborted, this, &Tupload_movielist_form::MFtpAborted);
    connect(MFtp, &TMFtp::FtpQuit, this, &Tupload_movielist_form::MFtpFtpQuit);
    // The conversation also goes to the debug log; the client masks the password.
    connect(MFtp, &TMFtp::Message, this, [](const QString &line) { debuggaa(QStringLiteral("FTP: ") + line); });

    lataa_kielitiedot();
}

Tupload_movielist_form::~Tupload_movielist_form()
{
    // The client goes first, so that nothing it still reports reaches a half-destroyed window.
    delete MFtp;
    MFtp = nullptr;
    // The generated list is removed when the window is destroyed, so no copy stays below the
    // program folder.
    if (QFile::exists(lahetettava_tiedosto()))
        QFile::remove(lahetettava_tiedosto());
}

QString Tupload_movielist_form::lahetettava_tiedosto()
{
    return qlt::homePath(QStringLiteral("data/upload.$$$"));
}

void Tupload_movielist_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("HtmlList.Ftp.Caption")));
}

void Tupload_movielist_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UploadTimer->start();
}

void Tupload_movielist_form::kirjaa(const QString &line)
{
    ftplog->addItem(line);
    // The newest line is selected and scrolled to the top of the view.
    QListWidgetItem *item = ftplog->item(ftplog->count() - 1);
    ftplog->setCurrentItem(item);
    ftplog->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void Tupload_movielist_form::UploadTimerTimer()
{
    // Stopped at once, so each showing of the window makes one connection attempt.
    UploadTimer->stop();
    yhdista();
}

void Tupload_movielist_form::yhdista()
{
    // Checks run in order: template, no open connection, numeric port, port range; each failure
    // stops without connecting.
    if (template_nimi.isEmpty()) {
        qlt::errorBox(QStringLiteral("Error: template name missing (bug)"));
        return;
    }
    if (MFtp->Connected()) {
        kirjaa(QStringLiteral("Error: already connected?! Aborting ..."));
        return;
    }
    auto &a = asetukset_form();
    bool numero = false;
    // Trimmed and read in base 10, so " 21 " is accepted, while "21a" or an empty field fails;
    // "70000" is numeric but fails the range check.
    const int port = a.ftp_port_edit().trimmed().toInt(&numero, 10);
    if (!numero) {
        qlt::errorBox(QStringLiteral("Error: ftp port number is NOT a number"));
        return;
    }
    if (port < 1 || port > 65535) {
        qlt::errorBox(QStringLiteral("Error: ftp port number must be between 1 and 65535"));
        return;
    }
    // Settings are copied into the client on each attempt, so any change takes effect on the next
    // one.
    MFtp->Port = quint16(port);
    MFtp->Server = a.ftp_host_edit();
    MFtp->Username = a.ftp_username_edit();
    MFtp->Password = a.ftp_password_edit();
    MFtp->InitialDirectory = a.ftp_upload_to_edit();
    MFtp->Login();
}

void Tupload_movielist_form::MFtpLoggedIn()
{
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.Connected")));
    laheta_lista();
}

void Tupload_movielist_form::laheta_lista()
{
    try {
        // Any exception from generation logs a template error and stops; the login stays open
        // until done ends it.
        Ttallenna_html_lista_form::generate_html(sivupohjan_polku(template_nimi), lahetettava_tiedosto());
    } catch (...) {
        kirjaa(kieli.hae(QStringLiteral("HtmlList.Error.InTemplate")));
        return;
    }
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.Uploading")));
    // The remote name comes from the collection file, for example "films.qlt" becomes
    // "films.html".
    MFtp->Upload(lahetettava_tiedosto(), etatiedoston_nimi(tietokanta_tiedosto));
}

void Tupload_movielist_form::MFtpFtpNeedInfo(int kind, QString &answer)
{
    // Only the resume-or-overwrite question is answered, and always with "Overwrite"; other kinds
    // leave the answer unchanged.
    if (kind != TMFtp::kResumeOrOverwrite)
        return;
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.OverWriting")));
    answer = QStringLiteral("Overwrite");
}

void Tupload_movielist_form::MFtpFileStored()
{
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.UploadedSuccessfully")));
    lopeta_yhteys();
}

void Tupload_movielist_form::lopeta_yhteys()
{
    // Quit always follows a stored file; the close timer starts only when the setting asks for it.
    MFtp->Quit();
    if (asetukset_form().ftp_close_if_success())
        CloseTimer->start();
}

void Tupload_movielist_form::CloseTimerTimer()
{
    // Stopped first, so the timer closes the window only once.
    CloseTimer->stop();
    close();
}

void Tupload_movielist_form::MFtpFileTransferred()
{
    kirjaa(QStringLiteral(":File transferred"));
}

void Tupload_movielist_form::MFtpDirectoryChanged()
{
    kirjaa(QStringLiteral(":dir changed"));
}

QString Tupload_movielist_form::virheteksti(int code)
{
    // Codes not listed get the generic text; only code 26 is translated.
    switch (code) {
    case 1: return QStringLiteral("Network down");
    case 7: return QStringLiteral("Connection timeout");
    case 9: return QStringLiteral("Network unreachable");
    case 11: return QStringLiteral("Connection refused");
    case 18: return QStringLiteral("You haven not specified server address?");
    case 26: return kieli.hae(QStringLiteral("HtmlList.Ftp.AccessDenied"));
    default: return QStringLiteral("Unknown error / no details available");
    }
}

void Tupload_movielist_form::MFtpFtpError(int code, const QString &additional)
{
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.Failed")) + u' ' + virheteksti(code));
    // The log gets the short text, and the status bar the client's extra detail.
    StatusBar->showMessage(additional);
}

void Tupload_movielist_form::MFtpAborted()
{
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.Aborted")));
}

void Tupload_movielist_form::MFtpFtpQuit()
{
    kirjaa(kieli.hae(QStringLiteral("HtmlList.Ftp.Disconnected")));
}

void Tupload_movielist_form::done(int result)
{
    // done runs for accept, reject and close alike; stopping the timers keeps a pending timeout
    // from reconnecting or closing again.
    UploadTimer->stop();
    CloseTimer->stop();
    // Abort and Quit are sent only over an open connection.
    if (MFtp->Connected()) {
        MFtp->Abort();
        MFtp->Quit();
    }
    QDialog::done(result);
}

QString Tupload_movielist_form::etatiedoston_nimi(const QString &collectionPath)
{
    // Cuts after the last '/' or '\\', whichever comes later; with neither, -1 + 1 keeps the whole
    // string. Example: "C:\\lists/My.QLT" gives "My.QLT" and then "My.html", while "a.qlt.qlt"
    // gives "a.html.html".
    const qsizetype cut = std::max(collectionPath.lastIndexOf(u'/'), collectionPath.lastIndexOf(u'\\'));
    QString name = collectionPath.mid(cut + 1);
    name.replace(QStringLiteral(".qlt"), QStringLiteral(".html"), Qt::CaseInsensitive);
    return name;
}
