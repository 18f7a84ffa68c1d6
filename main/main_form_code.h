#pragma once
// The main window: the card editor with its labels, fields, menus, timers and
// skin, and the objects every window shares.
#include "core/database_code.h"

#include <QEvent>
#include <QImage>
#include <QKeySequence>
#include <QModelIndex>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTimer;
class TKansiArkisto;
class TVelaButton;
class TVelaScroll;
class QEventLoop;
struct TSmtpViesti;

// Place of one component on the client area (661 x 470); tab -1 for none.
struct TKomponentinPaikka {
    const char *nimi;
    int left;
    int top;
    int width;
    int height;
    int tab;
    const char *isanta = nullptr; // the panel it sits on, when not the client area
};

// One language text of the main window.
enum class TTekstinKohde { Caption, Hint, Items };
struct TPaaikkunanTeksti {
    const char *avain;
    const char *komponentti;
    TTekstinKohde kohde;
};

// Work of windows and services built elsewhere. Each hook does nothing until
// its owner fills it in.
struct TMain_form_koukut {
    std::function<void(bool)> aseta_nakyma;        // side panel view
    std::function<void()> nayta_muut_elokuvat;      // other movies of the tape
    std::function<void()> resizeNimiFields;         // widths of the name fields
    std::function<void()> piirra_arvosana;          // rating strip
    std::function<void()> nayta_kansikuva;          // cover, after the cover timer
    std::function<void(QObject *)> korosta_kentta;  // label of the focused field
    std::function<void(QObject *)> processfields;   // field rules when a field is left
    std::function<void()> lista_valitse_kortti;     // card list: select the shown card
    std::function<void()> lista_kortti_tallennettu; // card list: show the stored card
    std::function<void()> lista_sulje;              // card list: stop its timer and close
    std::function<void(const QColor &)> sort_tekstivari; // sort window: panel text colour
    std::function<void(const QColor &, const QColor &)> muut_tekstivarit; // list, search, sort: normal, hilighted
    std::function<void()> Uusi_MenuClick;              // File > New
    // The sort and search windows' buttons: the image files (Sort, Cancel,
    // Find, Cancel), the lit amount and whether they fade.
    std::function<void(const QStringList &, int, bool)> muiden_napit;
};

// The program's request to reload the skins, posted to the main window.
inline const QEvent::Type kSkinReloadEvent = QEvent::Type(QEvent::User + 4);

class TMain_form : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain_form(QWidget *parent = nullptr);
    ~TMain_form() override;

    static std::span<const TKomponentinPaikka> geometria();
    static std::span<const TPaaikkunanTeksti> tekstit();
    // Scroll text of the credits label and the short line it ends on.
    static QString tekija_rulla();
    static QString tekija_lyhyt();

    TMain_form_koukut koukut;

    // The client area all components sit on.
    QWidget *asiakasalue = nullptr;

    QLabel *Nimi = nullptr, *Paanayttelijat = nullptr, *Maa = nullptr, *Luokitus = nullptr, *Aani = nullptr,
           *Ohjaaja = nullptr, *Kasikirjoitus = nullptr, *Juoni = nullptr, *Kommentit = nullptr, *Extrat = nullptr,
           *Lainassa = nullptr, *Formaatti = nullptr, *Kesto = nullptr, *Kasetilla = nullptr, *Vuosi = nullptr,
           *Varit = nullptr, *kuvasuhde = nullptr, *dvdinfo_label = nullptr, *tiedosto = nullptr,
           *Tietue_label = nullptr, *Tekija = nullptr, *arvosana_kuva = nullptr, *cover_image = nullptr;
    QLabel *lista_and_info_icon = nullptr, *lista_icon = nullptr, *info_icon = nullptr, *kansi_icon = nullptr,
           *auto_icon = nullptr;
    QLineEdit *nimi_kentta = nullptr, *AlkupNimi_kentta = nullptr, *paanayttelijat_kentta = nullptr,
              *Vuosi_Kentta = nullptr, *kesto_kentta = nullptr, *kasetilla_kentta = nullptr,
              *Ohjaaja_Kentta = nullptr, *Kasikirjoitus_kentta = nullptr, *lainassa_kentta = nullptr,
              *Extra_info = nullptr;
    QComboBox *maa_kentta = nullptr, *formaatti_kentta = nullptr, *region_kentta = nullptr,
              *dvd_type_kentta = nullptr, *luokitus_kentta = nullptr, *sijainti_kentta = nullptr,
              *aani_kentta = nullptr, *vari_kentta = nullptr, *kuvasuhde_kentta = nullptr;
    QPlainTextEdit *Kommentti_Kentta = nullptr, *hintmemo = nullptr;
    QFrame *extrat_panel = nullptr;
    std::array<QCheckBox *, 9> Extra{};
    QTableWidget *custom_kentat_grid = nullptr, *Muut_elokuvat_grid = nullptr;
    // The seven command buttons and the card slider (skinnable controls).
    TVelaButton *List_button = nullptr, *find_button = nullptr, *sort_button = nullptr, *del_button = nullptr,
                *new_button = nullptr, *prev_button = nullptr, *next_button = nullptr;
    TVelaScroll *VelaScroll = nullptr;

    QMenu *Menu_tiedosto = nullptr, *Quick_avaa = nullptr, *MuokkaaMenu = nullptr, *Toiminnot = nullptr,
          *Tulosta = nullptr, *Imdb_menu = nullptr, *Help = nullptr, *NakymaPopUp = nullptr,
          *TextPopup = nullptr, *Developer_menu = nullptr;
    QAction *Lopeta_Menu = nullptr, *menu_undo = nullptr, *Hae_Kansi = nullptr, *ReloadSKIN = nullptr;

    QTimer *Timer1 = nullptr;           // credits scroller, 100 ms
    QTimer *Timer2 = nullptr;           // label highlight refresh, 5000 ms
    QTimer *kansikuva_ajastin = nullptr; // one-shot cover timer, 300 ms

    // The buttons in component order.
    std::array<TVelaButton *, 7> napit() const;

    void lataa_kielitiedot();
    void updatefields();
    void dosavefields();

    // What a command does with the typing in the shown card before it runs.
    enum class TEnnenKomentoa {
        Tallenna, // stores it: the command may open a window, move or redisplay
        Ei,       // nothing: the command applies its own rule (the empty-name guard of the
                  // buttons, undo throwing the typing away, a focus move)
    };
    // Every command of the window's menus, shortcuts, popups, buttons and keys
    // runs through here, so that no command can redisplay, leave or hand the
    // shown card to another window before what was typed into it is stored.
    void suorita_komento(const std::function<void()> &komento, TEnnenKomentoa ennen = TEnnenKomentoa::Tallenna);
    // Connects a menu item, shortcut or popup item to its command through
    // suorita_komento and enters it in the command table.
    QAction *kytke_komento(QAction *a, std::function<void()> komento, TEnnenKomentoa ennen = TEnnenKomentoa::Tallenna);
    struct TKomento {
        QAction *toiminto;
        TEnnenKomentoa ennen;
    };
    // The command table: every item connected with kytke_komento, in order.
    const std::vector<TKomento> &komentotaulu() const { return m_komennot; }
    // Stores the shown card, when the fields still show the current card.
    void tallenna_esilla_oleva();
    void aseta_muistio(int mode, bool from_updatefields);
    void aseta_tekstivarit();
    void nayta_dvd_kentat();
    void piilota_dvd_kentat();

    void lataa_ulkoasu();
    void himmenna_tausta(int amount);
    void palauta_tausta();

    // Checks the view popup's item of a view mode (0..3), or none for -1.
    void valitse_nakyma(int mode);
    // The view mode of the checked item, -1 when none is.
    int nakyma() const;

    // Use_bold_font of the skin now in force.
    bool lihavoitu() const { return m_lihavoitu; }
    // How many times the skins were loaded.
    int ulkoasun_latauksia() const { return m_latauksia; }

    // Set once the shut-down has run.
    bool lopetettu = false;

    // Handlers.
    void JuoniClick();
    void KommentitClick();
    void ExtratClick();
    void ExtraMouseDown();
    void formaatti_kenttaChange();
    void menu_undoClick();
    void TekijaClick();
    void Timer1Timer();
    void Timer2Timer();
    void Lopeta_MenuClick();
    void ReloadSKINClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rakenna_komponentit();
    void rakenna_valikot();
    void kytke_muutosmerkinta();
    void muistio_talteen();
    void aseta_formaatin_leveys(int width);
    void ulkoasu_kentille();
    void lataa_ulkoasu_kerran(bool saa_palata);
    bool m_ulkoasu_kesken = false;
    void aseta_liukusaadin(int min, int max, int position);
    // Fields under the extras panel take no focus while it covers them.
    void peitetyt_kentat(bool peitetty);

    bool m_paivittaa = false; // true while code fills the controls
    std::vector<TKomento> m_komennot;
    quint64 m_esilla = 0; // the card the fields show (its tunniste)
    // The name the shown card had when it was shown, or that was last looked
    // up in the shared database: leaving the name field looks up another one.
    QString m_nimi_haettu;
    bool m_naytetty = false;
    bool m_kortti_esilla = false; // a card has been shown in the controls
    bool m_lihavoitu = false;
    int m_latauksia = 0;
    // ---------------------------------------------------------------- card commands
    // Field rules, typing aids, navigation and card commands, keys and file
    // commands; their code is in main_form_kentat.cpp, main_form_kirjoitus.cpp,
    // main_form_navigointi.cpp, main_form_nappaimet.cpp and main_form_tiedosto.cpp.
public:
    // Windows of their own that these commands open or ask. Each does nothing
    // (or answers no) until its window fills it in.
    struct TKorttiKoukut {
        std::function<bool()> lista_nakyvissa;          // card list window shown
        std::function<bool()> hakutulos_lista;          // it holds search results
        std::function<QWidget *()> lista_ikkuna;        // the window itself
        std::function<void()> tee_lista;                // rebuild it from all cards
        std::function<void()> iso_lista;                // big layout
        std::function<void()> minilista;                // docked mini layout
        std::function<bool()> lista_sulje_nappi;        // its close button is visible
        std::function<int()> lista_rivi;                // selected row
        std::function<int()> lista_riveja;              // rows in it
        std::function<void(int)> valitse_listan_entry;  // select a row
        std::function<void()> valitse_kortti_listasta;  // show the selected row's card
        std::function<void()> lista_fokus;              // focus its grid
        std::function<int()> kumpi_lista;               // which list: 1 results, 2 all, 3 cancel
        std::function<void()> etsi_nayta;               // search window, modal
        std::function<bool()> hakusanoja;               // the search window holds words
        std::function<void()> etsi_seuraava;            // next match
        std::function<void()> sort_nayta;               // sort window, modal
        std::function<void()> kysy_nauhan_pituus;       // tape-length dialog, modal
        std::function<void()> hae_tietokannasta;        // shared-database look-up of the name
        std::function<void()> muuta_kentan_nimi;        // rename-field dialog, modal
        std::function<void()> tallenna_valinnoin;       // save-with-options window, modal
        std::function<void()> viivasta_kansien_purku;   // put off the deferred cover extraction
        std::function<void(int)> pura_kansikuva;        // make a card's cover file exist
        std::function<QString()> satunnainen_kansi_nimi; // a new unused cover name (8 digits)
    };
    TKorttiKoukut komennot;

    // Connects the handlers below; the constructor calls it once.
    void kytke_kortti_komennot();

    // Field rules.
    void processfields(QObject *sender);
    void nimi_kentta2Exit();
    void resizeNimiFields();
    void siirry_seuraavaan_kenttaan(int alku);
    void WMKysyPituus();
    void WMFormaattiVirhe();
    // A card put on another tape takes that tape's length, however the ID
    // got into it: a card's tape length is always its tape's.
    void siirra_nauhalle(TKortti &kortti, const QString &nauha);
    // The field was entered or edited on the card shown.
    void kentta_kosketettu(QObject *kentta);
    // Notes the field that keeps the keyboard while a card is shown under it.
    void kentta_jai_kortille();

    // Typing aids. Oma_Keypress returns true when it swallowed the key.
    bool Oma_Keypress(QWidget *sender, QKeyEvent *event);
    bool taydenna_valinta(QComboBox *combo, QKeyEvent *event);
    bool taydenna_nimi(QLineEdit *edit, QKeyEvent *event);
    void OnEnterDoHilight(QObject *sender);
    void korosta_kentta(QObject *sender);
    void Kommentti_KenttaMouseMove();
    void FormMouseMove(const QPoint &globalPos);
    void textclick(QLabel *label);
    bool muistio_laajennettu = false;

    // Navigation and card commands.
    bool nimi_puuttuu(); // the empty-name guard: true when it stopped the command
    void prev_buttonMouseDown(Qt::MouseButton button);
    void next_buttonMouseDown(Qt::MouseButton button);
    void OnVelaScroll();
    bool FormMouseWheel(const QPoint &globalPos, int delta);
    void ensimmainen_kortti();
    void viimeinen_kortti();
    void new_buttonClick();
    void del_buttonClick();
    void MuokkaaMenuClick();
    void kopioi_korttiClick();
    void Liita_korttiClick();
    void List_buttonMouseUp(Qt::MouseButton button);
    void find_buttonClick();
    void sort_buttonClick();
    void Sijainti_Kentta2Change();

    // Keys.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift, quint32 nativeKey = 0);
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    // Alt+Left/Right and Ctrl+Page Up/Down: -1 or 1 for a step to the
    // previous or next card, else 0. No desktop takes these keys, and they
    // go no further than the card change.
    static int kortin_vaihto(int key, Qt::KeyboardModifiers shift);
    void nayta_pikanappaimet();
    void nayta_kenttien_nimet();
    QAction *pikanappain(int i) const; // the field shortcut items in table order

    // File commands.
    void Avaa_MenuClick();
    void avaa_wanhatietokantaClick();
    // The open dialog and what follows it; lue reads the chosen file.
    // uusi_sallittu: a name that does not exist may be chosen (and made).
    void avaa_valittu(const std::function<void(const QString &)> &lue, bool uusi_sallittu);
    void Uusi_MenuClick();
    void MergeDatabaseClick();
    void tayta_pika_avaa();
    void TiedostoClick(int item); // 1..10
    void Tallenna_MenuClick();
    void Tallenna_nimellaClick();
    // The save dialog's name for a collection; nothing when cancelled.
    std::optional<QString> kysy_tallennusnimi();
    // The empty-name guard for every nameless card that holds typing: shows
    // the first and returns true (the command stops). Blank nameless cards
    // are removed quietly by the save.
    bool nimeton_kortti_estaa();
    // Commits a cell of the additional-info grid that is still being edited.
    void paata_solun_muokkaus();
    void SaveWithOptionsClick();
    void palaa_kotikansioon();

    // Printed and text list, statistics and the developer menu; their code is
    // in main_form_kehittaja.cpp.
    void TulostaListaClick();
    void TallennaListaTekstiTiedostoonClick();
    void Printterin_asetukset();
    void statisticsClick();
    void DeveloperMode1Click();
    void NaytaDebuggeriClick();
    void remove_dupesClick();
    void Luetietojatxtfileestonlydelevoper1Click();
    void konvertoinimet1371Click();
    void ShowCardhiddenfieldsClick();
    void NumerateToAlphaClick();

private:
    void kytke_listat_ja_kehittaja();
    void kytke_navigointi();
    void kytke_nappaimet();
    void kytke_tiedosto();
    void edellinen_tai_seuraava(int suunta, Qt::MouseButton button);
    // Runs the work from the event queue once the field that was left has
    // handed the focus on, while the same card shows and nothing is busy.
    // Work for a card that is no longer shown waits for the card's next
    // showing; one work of a kind waits per card.
    enum class TTyonLaji { Pituus, Formaatti, Haku };
    void postaa_kortille(TTyonLaji laji, std::function<void()> tyo);
    struct TKortinTyo {
        quint64 kortti; // tunniste
        TTyonLaji laji;
        std::function<void()> tyo;
        bool jonossa = false;
    };
    std::vector<TKortinTyo> m_kortin_tyot;
    void jonota_kortin_tyo(TKortinTyo &tyo);
    void aja_kortin_tyo(quint64 kortti, TTyonLaji laji);
    // Queues again what waits for the card now shown.
    void kortin_tyot_esille();
    bool m_kysyy_pituutta = false;
    // The field that kept the keyboard while another card came to it: not
    // entered on this card, so leaving it applies none of its rules until it
    // is entered or edited.
    QPointer<QObject> m_koskematon;
    int m_saannot_kesken = 0; // inside a field's leave rules
    int m_komento_kesken = 0; // inside a command of the command table
    bool m_uusi_kaynnissa = false;
    bool m_uusi_uudestaan = false;
    QPoint m_viime_hiiri{-1, -1};
    QObject *m_kortti_suodin = nullptr;

    // ---------------------------------------------------------------- menus and outside services
    // Menus that open other windows, the help and web commands, the IMDb menu
    // and the e-mails; their code is in main_form_valikot.cpp.
public:
    // The windows the menus open, filled in by those windows. Each runs its
    // window modally and releases it; an empty one does nothing.
    // What the feedback window gave: its modal result and the text written.
    struct TPalaute {
        static constexpr int kLaheta = 1;
        static constexpr int kPeruuta = 2;
        int tulos = kPeruuta;
        QString teksti;
    };
    struct TIkkunaKoukut {
        std::function<void()> lainaa_form;              // loan center
        std::function<void()> lainaajaprofiilit_form;   // borrower profiles
        // Loan history: fills the window for the current card and shows it
        // when its grid has more than one row; returns whether it was shown.
        std::function<bool()> loan_history_form;
        std::function<void()> tyhjaa_nauhaa_form;       // free-tape finder
        std::function<void()> update_form;              // shared movie database update
        std::function<void()> tarrat_form;              // tape labels
        std::function<void()> tallenna_html_lista_form; // HTML list export
        std::function<void(const QString &)> upload_movielist_form; // FTP upload with a template name
        std::function<void(const QString &)> imdb_form; // IMDb look-up with a search word (hakusana)
        std::function<void()> taydenna_tietokanta_paremmin; // complete all cards from the shared database
        // Feedback window: a message to the maker, or with an address the
        // covering note of a collection sent there.
        std::function<TPalaute(const std::optional<QString> &osoite)> palaute_form;
    };
    TIkkunaKoukut ikkunat;

    // One menu item of these commands: its component, shortcut (portable
    // text, empty for none), whether it is hidden, and its handler.
    struct TValikonKohta {
        const char *nimi;
        const char *pikanappain;
        bool piilossa;
        void (TMain_form::*kasittelija)();
    };
    static std::span<const TValikonKohta> valikot();
    // True when a menu command of the window already has the shortcut.
    bool valikon_pikanappain(const QKeySequence &keys) const;

    void TallennaListaHtmlTiedostoonClick();
    void SendToFtpClick();
    void LainaakasettiClick();
    void LainaajaprofiilitClick();
    void TarkistaLainatutClick();
    void loan_historyClick();
    void NauhatilanneClick();
    void menu_updateClick();
    void AsetuksetClick();
    void siirry_kotisivuille_menuClick();
    void taydenna_tietokanta_paremminClick();
    void TTarratClick();
    void SearchFromIMDBClick();
    void nayta_imdbstaClick();
    void edit_imdbnumClick();
    void haePuuttuvatKansikuvatClick();
    void Hae_KansiClick();
    void AsetaHaeKaikilleClick();
    void AsetaAlaHaeClick();
    void Lueminut_htmlClick();
    void historia_htmlClick();
    // Menu states, set as the Tools and IMDb menus open.
    void ToiminnotClick();
    void Imdb_menuClick();

    // E-mail: feedback to the maker, and the open collection to the maker or
    // to an address; their code is in main_form_sahkoposti.cpp.
    void LahetaSahkopostiaTekijalleClick();
    void Laheta_tietokantaClick();
    void MailaaTietokantaClick();
    void laheta_tietokanta(bool tekijalle);
    // The feedback window through its hook; cancelled when none is set.
    TPalaute kysy_palaute(const std::optional<QString> &osoite);
    // Outcomes of a mail; each closes the busy window first.
    void SMTPSuccess();
    void SMTPFailure();
    void SMTPAuthenticationFailed();
    // Waits for the mail going out while the windows stay painted.
    void SmtpTyoskentelee();
    // A mail is going out.
    bool lahettaa() const { return m_smtp_silmukka != nullptr; }

private:
    void kytke_valikot();
    // Checks and sends a mail with the window disabled under this caption;
    // true when it went out.
    bool laheta_sahkoposti(const TSmtpViesti &viesti, const QString &otsikko);
    QEventLoop *m_smtp_silmukka = nullptr;
    // ---------------------------------------------------------------- side panel, covers, rating
    // Their code is in main_form_sivupaneeli.cpp, main_form_kannet.cpp and
    // main_form_arvosana.cpp.
public:
    // Sorts the collection from a label's popup: the sort window's key (0..14)
    // and direction (0 ascending, 1 descending); false when the key list has
    // no selection. Does nothing until the sort window fills it in.
    std::function<bool(int avain, int suunta)> jarjesta_kentan_mukaan;

    // Side panel.
    void aseta_nakyma(bool valitse);
    void nayta_muut_elokuvat();
    void vaihda_rivit(int a, int b);
    void mitoita_sivupaneeli();
    bool lisatietoja_on() const;
    // The card of the other-movies grid's row (1..); 99999 for none.
    int rivin_kortti(int rivi) const;
    // Row 0 is the header; rows 1.. hold the movies.
    QString muut_elokuvat_solu(int rivi, int sarake) const;
    int muut_elokuvat_riveja() const;
    int muut_elokuvat_valittu() const;
    void Muut_elokuvat_gridClick();
    void custom_kentat_gridEnter();
    void nayta_lista_and_infoClick();
    void nayta_listaClick();
    void nayta_lisatiedotClick();
    void nayta_kansiClick();
    void automodeClick();
    void lista_and_info_iconClick();
    void lista_iconClick();
    void info_iconClick();
    void kansi_iconClick();
    void auto_iconClick();
    // A press on the client area at a client point; globalPos is where the popup opens.
    void FormMouseDown(Qt::MouseButton button, const QPoint &pos, const QPoint &globalPos);
    void TextPopupPopup(QObject *label);
    void Sort4NousevaClick();
    void Sort4LaskevaClick();
    void WMMoving();

    // Covers.
    void nayta_kansikuva();
    void ilmoita_kansivirhe(const QString &viesti);
    bool pura_kansikuva(int index);
    QString satunnainen_kansi_nimi();
    void nayta_kansi_ikkuna(bool force);
    void cover_imageClick();
    void kansi_iconDblClick();
    void ElokuvankansikuvaClick();
    void NakymaPopUpPopup();
    void poista_kansikuvaClick();
    void tallenna_kansikuvaClick();
    // Dropped local files, whole paths.
    void WMDropFiles(const QStringList &files);
    // A cover is shown (hand cursor) rather than the empty-cover picture.
    bool kansi_esilla() const;
    // Waits of the cover display: the number of 10 ms steps.
    int kansi_odotuksia = 800;
    // A cover decode or extraction in flight.
    bool kansi_kesken() const { return m_kansi_kesken; }
    // Covers sent for decoding so far.
    int kansia_purettu = 0;

    // Rating.
    void piirra_arvosana();
    void arvosana_kuvaMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x);
    void arvosana_kuvaMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x);

private:
    void kytke_sivupaneeli();
    void kytke_kannet();
    void kytke_arvosana();
    void nayta_tyhja_kansi();
    void aseta_kansi(const QImage &kuva);
    // Drops the cover request in flight: its picture never lands.
    void peru_kansi();
    // After each display of a card: drops the decode of a card left.
    void kortti_naytetty();
    int nakyman_kortti_rivit() const;
    std::array<int, 100> m_rivin_kortti{};
    QObject *m_popup_kohde = nullptr;
    bool m_kansi_kesken = false;
    int m_kansi_kortti = 0; // the card of the decode in flight
    quint64 m_kansi_pyynto = 0;
    QStringList m_arvosanavirheet;
    TKansiArkisto *m_kansiarkisto = nullptr; // a child of the window
};

// The main window, created first of all windows.
extern TMain_form *Main_form;
// Skin backgrounds of the main window and of the other windows, and the
// undimmed copy while the main window's background is dimmed.
extern QImage taustakuva;
extern QImage taustakuva_muut;
extern std::optional<QImage> taustakuva_tallessa;
extern QStringList nimilista;
extern std::unique_ptr<TKortti> leikepoyta_kortti;
extern TKortti *uusin_kortti;
extern int tekija_laskuri;

// Limits what is typed or pasted into an edit to the characters a stored file
// can hold and to a length (negative for none), with a beep for a refused key.
void rajaa_tallennettaviin(QLineEdit *edit, int pituus = -1);
// The cell of the additional-fields grid that Tab (eteen) or Shift+Tab goes to
// from solu; none from the last cell, or back from the first.
QModelIndex lisatiedon_naapurisolu(const QModelIndex &solu, bool eteen);

// The routines other windows call; they act on Main_form when it exists.
void updatefields();
void dosavefields();
void aseta_tekstivarit();

// ---------------------------------------------------------------- card commands
// Appends a new card with the new-card defaults and shows it.
void lisaa_kortti();
// Deletes the card at index (never the dummy card 0) and its cover file.
void poista_kortti(int index);
// Deletes a cover file of the program's own cover folders (data\temp,
// data\kannet) that no card but omistaja names; any other file stays.
bool poista_kansitiedosto(const QString &stored, const TKortti *omistaja);
// Deletes every card without a name; the shown index stays on a real card.
void poista_nimettomat();
// Appends the cast, director and script names of a list's cards to nimilista.
void lisaa_nimilistaan(const TOmaList &list);
// The text without "&" characters.
QString poista_et_merkki(const QString &text);
void rekisteroi_tiedostotyyppi();
void poista_tiedostotyyppi();

// ---------------------------------------------------------------- menus and outside services
// Opens an address starting "http://" or "https://" in the browser, anything
// else as a file stored in the program folder. A failure shows
// "Error.HTMLStartFailed"; returns whether it opened.
bool avaa_url(const QString &osoite);
// The attachment a collection is sent as: "snd_" + the sender's name + ".qlt",
// with the characters a file name cannot hold and every ".." made "_".
QString lahetettava_tiedostonimi(const QString &lahettaja);
