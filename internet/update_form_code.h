#pragma once
// The update window of the shared movie database: downloads "updated.qlt"
// from the update server, refuses what is no good, installs it as
// "dbase.qlt" keeping the previous one as "vanha_dbase.qlt", and reloads the
// database. Every step is a line in the window's log.
#include "net/http_client.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TMain_form;

class Tupdate_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 370;
    static constexpr int kKorkeus = 227;

    explicit Tupdate_form(QWidget *parent = nullptr);
    ~Tupdate_form() override;

    QLabel *logi_label = nullptr;
    QListWidget *logi = nullptr;
    QLabel *tilanne = nullptr;
    QPushButton *paivita_button = nullptr;
    QPushButton *ok_button = nullptr;

    void paivita_buttonClick();
    void ok_buttonClick();
    void FormShow();

    void httpAboutToSend();
    void httpRedirect();
    void httpSuccess();
    void httpFailure();
    void httpConnectionFailed();
    void httpInvalidHost();
    void httpAuthenticationNeeded();
    void httpPacketRecvd();

    // The lines of the log, in order.
    QStringList lokirivit() const;

    // Time limits of the transfer; tests shorten them.
    static inline int oletus_yhteysaika = 20000;
    static inline int oletus_hiljaisuus = 20000;
    static inline int oletus_enimmaisaika = 15 * 60 * 1000;
    // The largest database the update takes: far above any real one, and no
    // more than the collection reader holds.
    static inline qint64 oletus_enimmaiskoko = qint64(256) * 1024 * 1024;
    // Renames a file in the program folder; tests make it fail.
    static inline std::function<bool(const QString &from, const QString &to)> nimea_uudelleen;

    // Esc ends a running transfer and keeps the installed database; it does
    // not leave the window.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override; // FormPaint
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void kirjaa(const QString &rivi);
    // Steps 3 and 2 of the update: true when a whole 2xx reply is in "updated.qlt".
    bool lataa();
    void epaonnistui();
    void asenna();
    bool nimea(const QString &from, const QString &to);

    void keskeyta();

    qlt::HttpClient m_http;
    bool m_saa_sulkea = false;
    bool m_keskeytetty = false;
};

// Packets received by every update of this run; never reset.
int &update_pakettilaskuri();

// Fills the main window's hook of the update command.
void kytke_update_form(TMain_form &main);
