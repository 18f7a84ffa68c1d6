#pragma once
// The settings store: one value per control of the settings dialog, named
// after the control, and the TAsetukset record for the values without one.
// The dialog is a view over this store; every other window reads it.
#include "core/asetus.h"

class TIniFile;
namespace qlt {
class IoError;
}

#include <QColor>
#include <QImage>
#include <QStringList>

// Names of the additional fields 1..4 per format: lines "<format>.field<n>=<name>".
class TLisatiedotLista : public QStringList {
public:
    using QStringList::QStringList;
};

QString hae_lisatieto_nimi(const TLisatiedotLista &list, const QString &format, int n);
void aseta_lisatieto_nimet(TLisatiedotLista &list, const QString &format, const QString &name1,
                           const QString &name2, const QString &name3, const QString &name4);

class TAsetukset {
public:
    qint32 warn_imdb = 0;
    QColor MainForm_hilighted;
    QColor MainForm_dimmed;
    QColor Others_hilighted;
    QColor MainForm_normal;
    QColor Others_normal;
    QColor Extras;
    QColor Fields_text;
    QColor Fields_background;
    QColor Fields_border;
    QColor Fields_DownArrow;
    QColor MainForm_Bottom;
    bool versio_tarkistettu = false;
    QString cover_icon_fn;
    QString cover_available_icon_fn;
    QString info_icon_fn;
    QString info_available_icon_fn;
    QString list_icon_fn;
    QString list_info_icon_fn;
    QString auto_icon_fn;
    qint32 icon_hilight = 0;
    QString Rating_full;
    QString Rating_empty;
    qint32 ftp_intervalli = 0;
    QString ptarra_fn;
    QString starra_fn;
    bool ptarra_keskita = false;
    bool ptarra_lisaa_nopeus = false;
    bool ptarra_add_alkupNimi = false;
    qint32 def_kas_num_color = 0;
    bool dl_cover_default = false;
    TLisatiedotLista lisatiedot;
    QImage info_icon;
    QImage info_available_icon;
    QImage list_info_icon;
    QImage list_icon;
    QImage cover_icon;
    QImage cover_available_icon;
    QImage auto_icon;
    qint32 SaveSortBy = 0;
    // Outside services, section "[Palvelimet]". Host names may carry ":port".
    QString palauteosoite;    // the maker's feedback address
    QString kotisivun_osoite; // the program's home page
    QString imdb_us_palvelin; // IMDb's US site
    QString imdb_alias_palvelin; // IMDb's alternate-titles site
    QString kansikuvapalvelin1;  // the two hosts covers are taken from
    QString kansikuvapalvelin2;
    QString paivitysosoite;      // the maker's update server; empty: no version check
};

// What setting a control from code sets off, beyond its value: the work of
// the controls' click handlers and the other windows the settings read
// touches. The main window installs its own; until then nothing happens but
// the language load and re-texting through `kieli`, and the colour list's
// designed first item.
class AsetusVaikutukset {
public:
    virtual ~AsetusVaikutukset() = default;

    // Is the main window shown? Redisplay and cover extraction wait for it.
    virtual bool paaikkuna_nakyvissa() { return false; }
    // Reload the window and button skins (they read the skin names and the
    // fade and field-colour boxes).
    virtual void lataa_ulkoasu() {}
    // Repaint the main window.
    virtual void piirra_paaikkuna() {}
    // Redisplay the current card (updatefields).
    virtual void updatefields() {}
    // Extract every missing cover of the open collection with the busy window
    // shown; the settings window is disabled meanwhile and the main window is
    // left disabled when the settings window is open modally.
    virtual void pura_kaikki_kannet() {}
    // Check item mode (0..3) of the main window's view popup, or none for -1,
    // and apply the view without the automatic choice.
    virtual void aseta_nakyma(int mode) { (void)mode; }
    // The first item of the main window's colour list at this moment.
    virtual QString vari_oletus();
    // Load a language file (Tlang::lataa; throws qlt::IoError).
    virtual void lataa_kieli(const QString &path);
    // Re-text the registered windows (Tlang::paivita_ikkunat).
    virtual void paivita_ikkunat();
    // Show the settings window modally at a page.
    virtual void nayta_asetukset(int sivu) { (void)sivu; }
    // End the program cleanly: no language file could be loaded.
    virtual void lopeta_ohjelma() {}
};

class Tasetukset_store {
public:
    Tasetukset_store();

    // Pages of the settings window that other windows open it at, and -1
    // for the page last shown.
    static constexpr int email_sivu = 7;      // the e-mail page
    static constexpr int pituus_sivu = 8;     // tape-length dialog: the page before the last
    static constexpr int tulostus_sivu = 9;   // label window: the last page
    static constexpr int viimeisin_sivu = -1;

    // Installs the effects (not owned); nullptr restores the inert ones.
    void aseta_vaikutukset(AsetusVaikutukset *vaikutukset);
    AsetusVaikutukset &vaikutukset() const;

    // "preferences.ini" in the program's data folder.
    static QString ini_tiedosto();

    // How lue_ini treats a settings file it cannot write back.
    enum class Kirjoitusvirhe {
        Heita,   // raise the qlt::IoError to the caller
        Varoita, // show one warning and go on (at start-up)
    };

    // Fills the store from the file, loads the language file and re-texts the
    // windows, then writes the file back. Returns false when no language file
    // could be loaded: the fixed message was shown and lopeta_ohjelma run.
    bool lue_ini(Kirjoitusvirhe virhe = Kirjoitusvirhe::Heita);
    // Switches the running program to the language of that name at once and
    // writes the choice; a name without its language file changes nothing.
    // Returns false when no language file could be loaded (as lue_ini).
    bool vaihda_kieli(const QString &nimi);
    // The language whose texts the windows show (the name of its file).
    const QString &nakyva_kieli() const { return m_nakyva_kieli; }
    // Writes every key from its holder. Throws qlt::IoError when the file
    // cannot be written, or after writing it when a password could not be
    // sealed (that key then keeps the value it had in the file).
    void Kirjoita_ini();
    // Gives every setting that the settings dialog shows its default, as the
    // dialog's Reset; the others keep their values. Nothing is written: Save
    // writes the file, Cancel reads it back.
    void resetoi_asetukset();
    // True when the SMTP server, the user's name and address are all set;
    // otherwise offers the e-mail page of the settings window first.
    bool tarkista_email_asetukset();
    // Takes both DPI settings from the current printer; nothing without one.
    void Detect_DPI_buttonClick();

    TAsetukset asetukset;

    // Näkymä
    BoolAsetus minuutteina{false};
    BoolAsetus tunteina{false};
    BoolAsetus himmenna_taustakuva{false};
    TextAsetus skin_dir;
    TextAsetus button_dir;
    BoolAsetus nayta_arvosana{false};
    BoolAsetus Fade_buttons{false};
    BoolAsetus smoothen_cover{false};
    BoolAsetus force_kentan_vari{false};
    // Tallennus
    BoolAsetus tallenna_sortattuna{false};
    BoolAsetus avaa_kannet_heti{false};
    BoolAsetus avaa_kannet_tarvittaessa{true};
    // Tyhjän kortti
    TextAsetus Vari_Kentta_oletus;
    TextAsetus kuvasuhde_kentta_oletus;
    TextAsetus aani_kentta_oletus;
    TextAsetus Nopeus_kentta_oletus;
    TextAsetus maa_kentta_oletus;
    // Tulostus
    TextAsetus Tarroja;
    IntAsetus UpDown1{14};      // 5..15
    IntAsetus UpDown_DPI_X{300}; // 50..9999
    IntAsetus UpDown_DPI_Y{300};
    BoolAsetus print_16bit{false};
    BoolAsetus print_24bit{false};
    TextAsetus DPI_X_EDIT;
    TextAsetus DPI_Y_EDIT;
    BoolAsetus alternative_printing{false};
    // DVD
    BoolAsetus jos_dvd_muuta_aani{false};
    TextAsetus aani_kentta_jos_dvd;
    BoolAsetus jos_dvd_muuta_kuva{false};
    TextAsetus kuva_kentta_jos_dvd;
    BoolAsetus jos_dvd_nimea_kasik{false};
    // Custom kentät
    TextAsetus custom1_default;
    TextAsetus custom2_default;
    TextAsetus custom3_default;
    TextAsetus custom4_default;
    // Email
    TextAsetus smtp_palvelin;
    TextAsetus email_addr;
    TextAsetus email_nimi;
    TextAsetus email_username;
    BoolAsetus email_logon{false};
    // Sekalaista
    BoolAsetus notify_enabled{false};
    TextAsetus notify_dates;
    TextAsetus default_open;
    IntAsetus nakyma_mode{0}; // the view popup's checked item 0..3, -1 for none; the main window keeps it in step
    BoolAsetus BuildActorList{false};
    BoolAsetus BuildFromCurrent{false};
    BoolAsetus BuildFromDB{false};
    BoolAsetus enable_internal_db{false};
    BoolAsetus kysy_pituus{false};
    BoolAsetus ala_kysy_jos{false};
    TextAsetus ala_kysy_jos_sisaltaa;
    // Internet
    BoolAsetus proxy_enabled{false};
    TextAsetus proxy_addr;
    TextAsetus proxy_port;
    TextAsetus proxy_username;
    TextAsetus proxy_password;
    // IMDB
    BoolAsetus use_akas{false};
    TextAsetus akas_lang;
    BoolAsetus translate_genres{false};
    // FTP
    TextAsetus ftp_host_edit;
    TextAsetus ftp_port_edit;
    TextAsetus ftp_upload_to_edit;
    TextAsetus ftp_username_edit;
    TextAsetus ftp_password_edit;
    TextAsetus templates;
    BoolAsetus ftp_use_proxy{false};
    BoolAsetus ftp_close_if_success{false};
    // Language
    TextAsetus language;

private:
    void kytke_valinnat();
    // Reads every key into its holder; a missing key gives its default.
    void lue_arvot(const TIniFile &ini, int &nakyma, bool &vari_tallessa);
    void tasaa_valinnat();
    void varoita_kirjoitusvirheesta(const qlt::IoError &e);
    bool lataa_kielitiedosto();

    AsetusVaikutukset *m_vaikutukset = nullptr;
    // The language whose texts the windows show: the first one loaded since
    // the texts were last cleared. A language chosen later is only stored.
    QString m_nakyva_kieli;
};

// The program's one store, alive for the whole run.
Tasetukset_store &asetukset_form();
