#pragma once
// The upload window: writes the HTML list of the open collection with a
// template and sends it to the user's FTP server, one logged step after
// another, each started by the event of the step before.
#include <QDialog>
#include <QString>

class QListWidget;
class QStatusBar;
class QTimer;
class TMFtp;
class TMFtpMessenger;

class Tupload_movielist_form : public QDialog {
    Q_OBJECT
public:
    explicit Tupload_movielist_form(QWidget *parent = nullptr); // FormCreate
    ~Tupload_movielist_form() override;                          // FormDestroy

    // The template's file name inside "data\templates\", set before showing.
    QString template_nimi;

    QListWidget *ftplog = nullptr;
    TMFtpMessenger *MFtpMessenger = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer *UploadTimer = nullptr;
    QTimer *CloseTimer = nullptr;
    TMFtp *MFtp = nullptr;

    void kirjaa(const QString &line);
    void lataa_kielitiedot();
    void yhdista();
    void laheta_lista();
    void lopeta_yhteys();

    void UploadTimerTimer();
    void CloseTimerTimer();
    void MFtpLoggedIn();
    void MFtpFtpNeedInfo(int kind, QString &answer);
    void MFtpFileStored();
    void MFtpFileTransferred();
    void MFtpDirectoryChanged();
    void MFtpFtpError(int code, const QString &additional);
    void MFtpAborted();
    void MFtpFtpQuit();

    // The remote name of a collection file: its name without folders, with
    // every ".qlt" made ".html", ignoring case.
    static QString etatiedoston_nimi(const QString &collectionPath);
    // The text of an error code of the FTP client.
    static QString virheteksti(int code);
    // The list file sent, below the program folder.
    static QString lahetettava_tiedosto();

    // FormClose runs here, whatever closes the window.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override; // FormShow
};
