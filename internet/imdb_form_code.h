#pragma once
// The IMDb window: looks a movie up on the movie site (search, result list,
// title page, details), downloads covers, fetches the covers of flagged cards
// and checks once per run for a newer program version.
#include "internet/imdb_sivut.h"
#include "main/kenttahuomautus.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

class QAction;
class QCheckBox;
class QEventLoop;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class TKortti;
class THttpCli;
struct TKomponentinPaikka;

// Holds the tagline of the page being read, for a plot that is empty.
class TImport {
public:
    QString tagline;
};

class Timdb_form : public QDialog {
    Q_OBJECT
public:
    explicit Timdb_form(QWidget *parent = nullptr); // FormCreate
    ~Timdb_form() override;                         // FormDestroy

    // The search word; "## HAE KANSIKUVAT" starts the missing-covers run.
    QString hakusana;
    static inline const QString kHaeKansikuvat = QStringLiteral("## HAE KANSIKUVAT");

    // Designed places of the components (client area 346 x 235).
    static std::span<const TKomponentinPaikka> geometria();
    // One step of the missing-covers pause; a second is 100 steps. Tests shorten it.
    static inline int tauon_askel_ms = 10;

    // The most one request may bring: far above any real page, cover or
    // version file, and small enough to read without running out of memory.
    static constexpr qint64 kSivuEnintaan = qint64(8) * 1024 * 1024;
    static constexpr qint64 kKansiEnintaan = qint64(16) * 1024 * 1024;
    static constexpr qint64 kVersioEnintaan = qint64(64) * 1024;
    // The longest one request may take; tests shorten it.
    static inline int pyynnon_enimmaisaika_ms = 5 * 60 * 1000;
    // How many readers of pages run now, in all windows.
    static int taustatyot() { return s_taustatyot.load(); }

    THttpCli *HttpCli = nullptr;
    QListWidget *Hakutulos_lista = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *aaniraita_label = nullptr;
    QListWidget *aaniraita_lista = nullptr;
    QLabel *kesto_label = nullptr;
    QListWidget *kesto_lista = nullptr;
    QCheckBox *download_cover = nullptr;
    QLabel *vihje_paneeli = nullptr;
    QPushButton *hyvaksy_button = nullptr;
    QPushButton *peruuta_button = nullptr;
    QPushButton *Abort_Button = nullptr;
    QTimer *Timer = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *set_def_on = nullptr;
    QAction *set_def_off = nullptr;
    int Abort_ButtonTag = 0;

    void lataa_kielitiedot();
    QString tilarivi() const;

    // Handlers.
    void FormShow();
    void TimerTimer();
    void FormClose();
    void FormResize();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void Hakutulos_listaClick();
    void Hakutulos_listaDblClick();
    void hyvaksy_buttonClick();
    void peruuta_buttonClick();
    void vihje_paneeliClick();
    void PopupMenuPopup();
    void Abort_ButtonClick();

    // Jobs and routines.
    void hae_imdb();
    bool hae_elokuvan_sivu(const QString &koodi);
    void lue_elokuvan_tiedot(const QString &fname);
    void vaihda_tietonakymaan();
    bool lataa_kansikuva(const QString &osoite);
    void hae_puuttuvat_kansikuvat();
    void hae_kansi_url(int i);
    void tarkista_versio();
    // False when the window was closed meanwhile.
    bool korjaa_rivinvaihdot(const QString &fname);

    // The view the window shows.
    enum class Nakyma { Tulokset, Tiedot, Kannet };
    Nakyma nakyma() const { return m_nakyma; }

    // The main window's fields whose value from the page was cut or not
    // taken, in the order the page filled them, with what was refused.
    struct THuomautus {
        QPointer<QWidget> kentta;
        TKentanArvo arvo;
    };
    const std::vector<THuomautus> &huomautukset() const { return m_huomautukset; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void reject() override;

private:
    // The request routine: the address into a file. True for a 2xx reply; an
    // HTTP error status is shown in the status bar and gives false; no reply
    // at all throws EHttpTransport.
    bool lataa(const QByteArray &url, const QString &kohde, qint64 enintaan, bool haku = false);
    // Runs a pure computation on the window's worker thread while the window
    // keeps painting and taking Esc and the close box; nullopt when the window
    // was closed meanwhile. Closing asks the computation to stop, and the
    // window waits for it when it goes.
    template <typename F> auto taustalla(F tyo) -> std::optional<std::invoke_result_t<F, std::stop_token>>;
    // Runs a job; a failure without a reply ends it with one error box, a
    // closed window ends it silently.
    void ajo(const std::function<void()> &tyo);
    void tila(const QString &text);
    QString imdb_palvelin(bool *ok);
    void kerro(const std::vector<imdb::TViesti> &viestit);
    // Cancel's restore of the current card.
    void palauta_kortti();
    // Whether the current card is still the one the window opened on.
    bool naytetty_on_nykyinen() const;
    // A value from the page as it may go into a field (or, without kentta, a
    // card's value that no field shows): by the rules of typing, what was
    // refused noted for the field.
    std::optional<QString> sivun_arvo(QWidget *kentta, const std::optional<QString> &arvo);

    Nakyma m_nakyma = Nakyma::Tulokset;
    bool m_suljettu = false;
    bool m_kansiajo = false;
    QEventLoop *m_taustasilmukka = nullptr;
    static inline std::atomic<int> s_taustatyot{0};
    std::unique_ptr<TImport> m_import;
    // The current card as it was shown when the window opened, for Cancel
    // and for the undo after Accept.
    std::unique_ptr<TKortti> m_naytetty;
    std::vector<THuomautus> m_huomautukset;
    quint64 m_naytetty_tunniste = 0;
    std::jthread m_tyo; // last: stopped and joined first
};

// The result list's codes and alternate titles by item, the cover and title
// code of the last title page.
extern std::array<QString, imdb::kHakutuloksia> hakutulos_koodit;
extern std::array<QString, imdb::kHakutuloksia> hakutulos_akat;
extern QString loydetty_kansi_url;
extern QString haettu_imdb_koodi;
// The window's TImport object while the window exists.
extern TImport *Import;

// Opens the window modally with a search word and releases it afterwards.
void imdb_form(const QString &hakusana);

// The plot the current card has now (the memo when it shows the plot).
QString nykyinen_juoni();
// Puts a plot into the current card and, when the memo shows the plot, into
// the memo; the memo's view stays as it is.
void aseta_juoni(const QString &juoni);

// The settings the page readers need.
imdb::TImdbAsetukset imdb_asetukset();
