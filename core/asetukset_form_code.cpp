/*
 * Holds the program's settings in one store that reads them from the preferences file, settles
 * their pairs and ranges, loads the language texts and writes everything back. At start lue_ini
 * runs lue_arvot to fill the bound values, then tasaa_valinnat, then lataa_kielitiedosto, and then
 * Kirjoita_ini at once so the file is mended. Anything that touches windows goes through an
 * AsetusVaikutukset object given by aseta_vaikutukset; without one, a static do-nothing instance
 * takes the calls. The handlers wired in the constructor fire as values are set, so the order of
 * the sets in lue_arvot matters. Helpers at the top keep per-format field names in a line list.
 */
#include "core/asetukset_form_code.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "core/ini_file.h"
#include "core/lang_code.h"
#include "core/password_protection.h"
#include "core/qt_kaannos.h"
#include "platform/ansi_case.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/printer.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------
// Additional-field names per format

QString hae_lisatieto_nimi(const TLisatiedotLista &list, const QString &format, int n)
{
    // The key is lower-cased so the search ignores case; e.g. format "DVD" with n 2 looks for
    // "dvd.field2".
    const QString wanted = qlt::ansiLowerCase(format + QStringLiteral(".field") + QString::number(n));
    QString result;
    // Each line is tested as a substring match and the loop never stops early, so the last
    // matching line decides the result; with no match the result is empty.
    for (const QString &line : list) {
        if (!qlt::ansiLowerCase(line).contains(wanted))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The value is everything after the first '='; e.g. "DVD.Field2=Region" yields "Region",
        // and a matching line without '=' yields empty text.
        result = eq < 0 ? QString() : line.mid(eq + 1);
    }
    return result;
}

void aseta_lisatieto_nimet(TLisatiedotLista &list, const QString &format, const QString &name1,
                           const QString &name2, const QString &name3, const QString &name4)
{
    const QString wanted = qlt::ansiLowerCase(format);
    // Every line whose lower-cased text contains the format anywhere is dropped, not only its
    // field lines, so a repeated call still leaves a single set.
    list.removeIf([&](const QString &line) { return qlt::ansiLowerCase(line).contains(wanted); });
    // Exactly four lines are appended at the end, e.g. "DVD.field1=a" through "DVD.field4=d" for
    // names a to d.
    list << format + QStringLiteral(".field1=") + name1 << format + QStringLiteral(".field2=") + name2
         << format + QStringLiteral(".field3=") + name3 << format + QStringLiteral(".field4=") + name4;
}

// ---------------------------------------------------------------------------
// Effects

QString AsetusVaikutukset::vari_oletus()
{
    // lue_arvot takes this as the new card's colour when the file stores none; lue_ini and
    // vaihda_kieli compare with it to tell a colour the user chose from the default.
    return QStringLiteral("Kyllä");
}

void AsetusVaikutukset::lataa_kieli(const QString &path)
{
    // lataa_kielitiedosto catches qlt::IoError from this call and goes on to the next candidate
    // language.
    kieli.lataa(path);
}

void AsetusVaikutukset::paivita_ikkunat()
{
    kieli.paivita_ikkunat();
}

namespace {

AsetusVaikutukset &inert()
{
    // Made on first use and shared, so vaikutukset() always has an object to return and callers
    // never test for null.
    static AsetusVaikutukset none;
    return none;
}

// Sections and keys of the settings file.
const QString INFO = QStringLiteral("Info");
const QString NAKYMA = QStringLiteral("Näkymä");
const QString TALLENNUS = QStringLiteral("Tallennus");
const QString TYHJAN_KORTTI = QStringLiteral("Tyhjan kortti");
const QString TULOSTUS = QStringLiteral("Tulostus");
const QString DVD = QStringLiteral("DVD");
const QString CUSTOM = QStringLiteral("Custom kentät");
const QString EMAIL = QStringLiteral("Email");
const QString SEKALAISTA = QStringLiteral("Sekalaista");
const QString INTERNET = QStringLiteral("Internet");
const QString IMDB = QStringLiteral("IMDB");
const QString FTP = QStringLiteral("FTP");
const QString LANGUAGE = QStringLiteral("Language");
const QString PALVELIMET = QStringLiteral("Palvelimet");

// The label count per sheet must lie in 5..15; tasaa_valinnat replaces anything else with 14.
constexpr int kTarratMin = 5;
constexpr int kTarratMax = 15;
constexpr int kTarratOletus = 14;
// Only the DPI spinner positions are held to 50..9999; the DPI texts are not clamped.
constexpr int kDpiMin = 50;
constexpr int kDpiMax = 9999;
// SaveSortBy picks one of 15 sort fields, 0..14; lue_arvot replaces any other value with 1.
constexpr int kJarjestysKenttia = 15;

// The fallback language, loaded when the chosen one has no readable file.
const QString kOletusKieli = QStringLiteral("English");

int dpiPosition(int value)
{
    // e.g. 0 gives 50 and 12000 gives 9999.
    return std::clamp(value, kDpiMin, kDpiMax);
}

// A DPI text that is not a number is taken as "0", not yet known.
QString dpiText(const QString &stored)
{
    return qlt::parseInt(stored) ? stored : QStringLiteral("0");
}

// The language file of a name, when the name is a plain file name and the
// file exists in the program's language folder.
std::optional<QString> kielitiedosto(const QString &nimi)
{
    // An empty name is refused, and so is any name with a separator or a drive colon, so a name
    // read from the settings cannot reach outside the language folder.
    if (nimi.isEmpty() || nimi.contains(u'/') || nimi.contains(u'\\') || nimi.contains(u':'))
        return std::nullopt;
    // e.g. "Suomi" resolves to data\lang\Suomi.lang under the program home; a path that cannot be
    // resolved, or one that is not an existing file, gives nullopt.
    const auto path = qlt::resolveStoredPath(qlt::programHome(), QStringLiteral("data\\lang\\") + nimi + QStringLiteral(".lang"));
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

// The colour list of a language as its file gives it; empty without the
// file or the key.
QStringList kielen_varit(const QString &nimi)
{
    const std::optional<QString> path = kielitiedosto(nimi);
    if (!path)
        return {};
    // A separate Tlang, so reading another language's colours leaves the texts now loaded as they
    // were.
    Tlang tekstit;
    try {
        tekstit.lataa(*path);
    } catch (const qlt::IoError &) {
        return {};
    }
    const std::optional<QString> varit = tekstit.loyda(QStringLiteral("DropdownBox.Colors"));
    // The value is comma text, split into the list whose positions kaanna_vari pairs up.
    return varit ? qlt::commaTextSplit(*varit) : QStringList{};
}

// A colour of one language's list as the other language names it: the item at
// the same place. A text of the user's own stays as it is.
QString kaanna_vari(const QString &vari, const QString &mista, const QString &mihin)
{
    // Translating needs two different languages: if either name is empty, or both are the same
    // ignoring case, the text comes back as it is.
    if (mista.isEmpty() || mihin.isEmpty() || qlt::ansiSameText(mista, mihin))
        return vari;
    const qsizetype i = kielen_varit(mista).indexOf(vari);
    const QStringList kohde = kielen_varit(mihin);
    // e.g. with lists "Red,Blue" and "Punainen,Sininen", "Blue" is found at 1 and becomes
    // "Sininen"; a text missing from the source list, or an index past the end of the target list,
    // comes back unchanged.
    return i >= 0 && i < kohde.size() ? kohde[i] : vari;
}

} // namespace

// ---------------------------------------------------------------------------
// The store

Tasetukset_store::Tasetukset_store()
{
    // The handlers capture this and the store's own members by reference, so they hold only while
    // the store stays at its address; asetukset_form keeps the single static instance.
    kytke_valinnat();
}

void Tasetukset_store::aseta_vaikutukset(AsetusVaikutukset *vaikutukset)
{
    // Null is allowed; vaikutukset() then returns the shared do-nothing instance.
    m_vaikutukset = vaikutukset;
}

AsetusVaikutukset &Tasetukset_store::vaikutukset() const
{
    return m_vaikutukset ? *m_vaikutukset : inert();
}

QString Tasetukset_store::ini_tiedosto()
{
    // The settings file that lue_ini reads and that Kirjoita_ini rewrites in full.
    return qlt::homePath(QStringLiteral("data/preferences.ini"));
}

void Tasetukset_store::kytke_valinnat()
{
    // Checking one button of a radio pair unchecks the other; unchecking one
    // leaves the other alone.
    const auto radio = [](BoolAsetus &a, BoolAsetus &b) {
        // Unchecking the partner calls its handler with false, which does nothing, so a pair does
        // not bounce back and forth.
        a.onChange([&b](bool on) {
            if (on)
                b.set(false);
        });
        b.onChange([&a](bool on) {
            if (on)
                a.set(false);
        });
    };
    // Only checking is mirrored, so a pair can end with neither button on; tasaa_valinnat settles
    // the first and third pairs, and lue_arvot settles the cover pair.
    radio(minuutteina, tunteina);
    radio(avaa_kannet_heti, avaa_kannet_tarvittaessa);
    radio(print_16bit, print_24bit);

    // The click handlers of the boxes whose change reaches other windows.
    Fade_buttons.onChange([this](bool) { vaikutukset().lataa_ulkoasu(); });
    // The fade box set just above only reloads the skin; the field-colour box also redraws the
    // main window.
    force_kentan_vari.onChange([this](bool) {
        AsetusVaikutukset &v = vaikutukset();
        v.lataa_ulkoasu();
        v.piirra_paaikkuna();
    });
    // Shared by the two boxes that only change how fields look, and it does nothing while the main
    // window is hidden.
    const auto redisplay = [this](bool) {
        AsetusVaikutukset &v = vaikutukset();
        if (v.paaikkuna_nakyvissa())
            v.updatefields();
    };
    smoothen_cover.onChange(redisplay);
    nayta_arvosana.onChange(redisplay);
    // Turning immediate opening on unpacks every cover at once when the main window shows; turning
    // it off does nothing here.
    avaa_kannet_heti.onChange([this](bool on) {
        AsetusVaikutukset &v = vaikutukset();
        if (on && v.paaikkuna_nakyvissa())
            v.pura_kaikki_kannet();
    });
}

// Fills every bound value from ini, using a default for each missing key. nakyma and vari_tallessa
// are handed back unapplied, so the caller does the view range check and the colour translation.
// Setters can fire handlers, reloading the skin or redrawing windows.
void Tasetukset_store::lue_arvot(const TIniFile &ini, int &nakyma, bool &vari_tallessa)
{
    AsetusVaikutukset &v = vaikutukset();
    // The skin names come before the fade and field-colour boxes, whose
    // handlers reload the skin.
    minuutteina.set(ini.ReadBool(NAKYMA, QStringLiteral("kesto"), true));
    himmenna_taustakuva.set(ini.ReadBool(NAKYMA, QStringLiteral("himmennys"), false));
    skin_dir.set(ini.ReadString(NAKYMA, QStringLiteral("form_skin_dir"), QStringLiteral("default")));
    button_dir.set(ini.ReadString(NAKYMA, QStringLiteral("button_skin_dir"), QStringLiteral("default")));
    nayta_arvosana.set(ini.ReadBool(NAKYMA, QStringLiteral("naytä_arvosana"), true));
    Fade_buttons.set(ini.ReadBool(NAKYMA, QStringLiteral("fade_buttons"), true));
    smoothen_cover.set(ini.ReadBool(NAKYMA, QStringLiteral("smoothen_cover"), true));
    force_kentan_vari.set(ini.ReadBool(NAKYMA, QStringLiteral("force_kentan_vari"), false));

    tallenna_sortattuna.set(ini.ReadBool(TALLENNUS, QStringLiteral("sortattuna"), true));
    const int sortBy = ini.ReadInteger(TALLENNUS, QStringLiteral("SaveSortBy"), 1);
    // e.g. a stored 15 or -1 becomes 1.
    asetukset.SaveSortBy = sortBy >= 0 && sortBy < kJarjestysKenttia ? sortBy : 1;
    avaa_kannet_heti.set(ini.ReadBool(TALLENNUS, QStringLiteral("Avaa_kannet_heti"), true));
    // Setting the box false does not check its partner, because only checking is mirrored, so the
    // partner is checked here by hand.
    if (!avaa_kannet_heti())
        avaa_kannet_tarvittaessa.set(true);

    // This is tested before the read below fills in the default, so the caller can tell a stored
    // colour from the fallback.
    vari_tallessa = ini.ValueExists(TYHJAN_KORTTI, QStringLiteral("vari"));
    Vari_Kentta_oletus.set(ini.ReadString(TYHJAN_KORTTI, QStringLiteral("vari"), v.vari_oletus()));
    kuvasuhde_kentta_oletus.set(ini.ReadString(TYHJAN_KORTTI, QStringLiteral("kuvasuhde"), QStringLiteral("1.33:1 [4:3]")));
    aani_kentta_oletus.set(ini.ReadString(TYHJAN_KORTTI, QStringLiteral("aani"), QString()));
    Nopeus_kentta_oletus.set(ini.ReadString(TYHJAN_KORTTI, QStringLiteral("formaatti"), QString()));
    maa_kentta_oletus.set(ini.ReadString(TYHJAN_KORTTI, QStringLiteral("maa"), QString()));

    Tarroja.set(ini.ReadString(TULOSTUS, QStringLiteral("tarroja"), QStringLiteral("14")));
    print_16bit.set(ini.ReadBool(TULOSTUS, QStringLiteral("16bit"), true));
    asetukset.def_kas_num_color = ini.ReadInteger(TULOSTUS, QStringLiteral("def_kas_num_color"), 0);
    alternative_printing.set(ini.ReadBool(TULOSTUS, QStringLiteral("alternative"), false));
    DPI_X_EDIT.set(dpiText(ini.ReadString(TULOSTUS, QStringLiteral("DPI_X"), QStringLiteral("0"))));
    DPI_Y_EDIT.set(dpiText(ini.ReadString(TULOSTUS, QStringLiteral("DPI_Y"), QStringLiteral("0"))));
    // Because the positions are clamped, a text of "0" puts both spinners at 50 until detection
    // gives them a real value.
    UpDown_DPI_X.set(dpiPosition(qlt::strToIntDef(DPI_X_EDIT(), 0)));
    UpDown_DPI_Y.set(dpiPosition(qlt::strToIntDef(DPI_Y_EDIT(), 0)));
    // If either DPI is unknown, the printer is asked for both; with no answer from the printer the
    // texts stay "0".
    if (DPI_X_EDIT() == QLatin1String("0") || DPI_Y_EDIT() == QLatin1String("0"))
        Detect_DPI_buttonClick();
    asetukset.starra_fn = ini.ReadString(TULOSTUS, QStringLiteral("starra_fn"), QString());
    asetukset.ptarra_fn = ini.ReadString(TULOSTUS, QStringLiteral("ptarra_fn"), QString());
    asetukset.ptarra_lisaa_nopeus = ini.ReadBool(TULOSTUS, QStringLiteral("ptarra_lisaa_nopeus"), false);
    asetukset.ptarra_add_alkupNimi = ini.ReadBool(TULOSTUS, QStringLiteral("ptarra_add_alkupNimi"), true);
    asetukset.ptarra_keskita = ini.ReadBool(TULOSTUS, QStringLiteral("ptarra_keskita"), true);

    jos_dvd_muuta_aani.set(ini.ReadBool(DVD, QStringLiteral("muuta_aani"), true));
    aani_kentta_jos_dvd.set(ini.ReadString(DVD, QStringLiteral("muuta_aani_muotoon"), QStringLiteral("Dolby Digital 5.1")));
    jos_dvd_muuta_kuva.set(ini.ReadBool(DVD, QStringLiteral("muuta_kuva"), true));
    kuva_kentta_jos_dvd.set(ini.ReadString(DVD, QStringLiteral("muuta_kuva_muotoon"), QStringLiteral("2.35:1 Letterbox")));
    // Always unchecked after a read, even though Kirjoita_ini stores it.
    jos_dvd_nimea_kasik.set(false);

    custom1_default.set(ini.ReadString(CUSTOM, QStringLiteral("custom1"), QString()));
    custom2_default.set(ini.ReadString(CUSTOM, QStringLiteral("custom2"), QString()));
    custom3_default.set(ini.ReadString(CUSTOM, QStringLiteral("custom3"), QString()));
    custom4_default.set(ini.ReadString(CUSTOM, QStringLiteral("custom4"), QString()));

    smtp_palvelin.set(ini.ReadString(EMAIL, QStringLiteral("smtp_palvelin"), QString()));
    email_addr.set(ini.ReadString(EMAIL, QStringLiteral("email_addr"), QString()));
    email_nimi.set(ini.ReadString(EMAIL, QStringLiteral("email_nimi"), QString()));
    email_logon.set(ini.ReadBool(EMAIL, QStringLiteral("email_logon"), false));
    email_username.set(ini.ReadString(EMAIL, QStringLiteral("email_username"), QString()));

    ftp_host_edit.set(ini.ReadString(FTP, QStringLiteral("hostname"), QString()));
    ftp_port_edit.set(ini.ReadString(FTP, QStringLiteral("port"), QStringLiteral("21")));
    ftp_upload_to_edit.set(ini.ReadString(FTP, QStringLiteral("uploadto"), QStringLiteral("~/")));
    ftp_username_edit.set(ini.ReadString(FTP, QStringLiteral("username"), QString()));
    // Passwords are stored sealed and held in memory in the clear; Kirjoita_ini seals again only
    // the ones that changed.
    ftp_password_edit.set(qlt::unprotectPassword(ini.ReadString(FTP, QStringLiteral("password"), QString())));
    templates.set(ini.ReadString(FTP, QStringLiteral("template"), QStringLiteral("default.html")));
    ftp_use_proxy.set(ini.ReadBool(FTP, QStringLiteral("use_proxy"), false));
    ftp_close_if_success.set(ini.ReadBool(FTP, QStringLiteral("close_if_success"), true));

    proxy_enabled.set(ini.ReadBool(INTERNET, QStringLiteral("proxy_enabled"), false));
    proxy_addr.set(ini.ReadString(INTERNET, QStringLiteral("proxy_addr"), QString()));
    proxy_port.set(ini.ReadString(INTERNET, QStringLiteral("proxy_port"), QStringLiteral("80")));
    proxy_username.set(ini.ReadString(INTERNET, QStringLiteral("proxy_username"), QString()));
    proxy_password.set(qlt::unprotectPassword(ini.ReadString(INTERNET, QStringLiteral("proxy_password"), QString())));

    asetukset.dl_cover_default = ini.ReadBool(IMDB, QStringLiteral("dl_cover_default"), true);
    use_akas.set(ini.ReadBool(IMDB, QStringLiteral("use_akas"), true));
    akas_lang.set(ini.ReadString(IMDB, QStringLiteral("akas_lang"), QStringLiteral("Finland")));
    translate_genres.set(ini.ReadBool(IMDB, QStringLiteral("translate_genres"), false));

    language.set(ini.ReadString(LANGUAGE, QStringLiteral("language"), kOletusKieli));

    enable_internal_db.set(ini.ReadBool(SEKALAISTA, QStringLiteral("enable_internal_db"), true));
    notify_enabled.set(ini.ReadBool(SEKALAISTA, QStringLiteral("notify_enabled"), true));
    notify_dates.set(ini.ReadString(SEKALAISTA, QStringLiteral("notify_dates"), QStringLiteral("30")));
    default_open.set(ini.ReadString(SEKALAISTA, QStringLiteral("default_open"), QStringLiteral("default.qlt")));
    ala_kysy_jos_sisaltaa.set(ini.ReadString(SEKALAISTA, QStringLiteral("ala_kysy_jos_sisaltaa"),
                                             QStringLiteral("DivX, VCD, SVCD, DVD, Laserdisc, AP")));
    kysy_pituus.set(ini.ReadBool(SEKALAISTA, QStringLiteral("kysy_pituus"), true));
    ala_kysy_jos.set(ini.ReadBool(SEKALAISTA, QStringLiteral("ala_kysy_jos"), true));
    asetukset.warn_imdb = ini.ReadInteger(SEKALAISTA, QStringLiteral("warn_imdb"), 0);
    BuildActorList.set(ini.ReadBool(SEKALAISTA, QStringLiteral("BuildActorList"), true));
    BuildFromCurrent.set(ini.ReadBool(SEKALAISTA, QStringLiteral("BuildFromCurrent"), true));
    BuildFromDB.set(ini.ReadBool(SEKALAISTA, QStringLiteral("BuildFromDB"), true));
    // The raw view number goes back to the caller; lue_ini maps values outside 0..3 to -1.
    nakyma = ini.ReadInteger(SEKALAISTA, QStringLiteral("nakyma_mode"), 0);

    asetukset.palauteosoite = ini.ReadString(PALVELIMET, QStringLiteral("palauteosoite"), QStringLiteral("feedback@example.invalid"));
    asetukset.kotisivun_osoite = ini.ReadString(PALVELIMET, QStringLiteral("kotisivun_osoite"), QStringLiteral("http://www.example.invalid/"));
    asetukset.imdb_us_palvelin = ini.ReadString(PALVELIMET, QStringLiteral("imdb_us_palvelin"), QStringLiteral("www.imdb.com"));
    asetukset.imdb_alias_palvelin = ini.ReadString(PALVELIMET, QStringLiteral("imdb_alias_palvelin"), QStringLiteral("www.imdb.com"));
    asetukset.kansikuvapalvelin1 = ini.ReadString(PALVELIMET, QStringLiteral("kansikuvapalvelin1"), QStringLiteral("posters.example.invalid"));
    asetukset.kansikuvapalvelin2 = ini.ReadString(PALVELIMET, QStringLiteral("kansikuvapalvelin2"), QStringLiteral("images.example.invalid"));
    asetukset.paivitysosoite = ini.ReadString(PALVELIMET, QStringLiteral("paivitysosoite"), QString());
}

// Radio pairs with neither button checked, and the labels per sheet.
void Tasetukset_store::tasaa_valinnat()
{
    // Minutes off means hours on, and 16-bit off means 24-bit on.
    if (!minuutteina())
        tunteina.set(true);
    if (!print_16bit())
        print_24bit.set(true);

    if (Tarroja().isEmpty())
        Tarroja.set(QString::number(kTarratOletus));
    const int tarrat = qlt::strToIntDef(Tarroja(), kTarratOletus);
    // e.g. "20" gives 14, "abc" gives 14 through the parse default, and "7" stays 7; the text is
    // then rewritten from the position, so it shows the number in use.
    UpDown1.set(tarrat >= kTarratMin && tarrat <= kTarratMax ? tarrat : kTarratOletus);
    Tarroja.set(QString::number(UpDown1()));
}

// Returns false only when no language file could be loaded, after the program was told to close. A
// failed write of the mended file raises again under Kirjoitusvirhe::Heita and otherwise only
// warns.
bool Tasetukset_store::lue_ini(Kirjoitusvirhe virhe)
{
    debuggaa(QStringLiteral("Procedure lue_ini executed - Luemme .INI tiedoston"));
    AsetusVaikutukset &v = vaikutukset();
    int nakyma = 0;
    bool vari_tallessa = false;
    {
        const TIniFile ini(ini_tiedosto());
        lue_arvot(ini, nakyma, vari_tallessa);
    }

    // The view popup: one of its four items, or none.
    nakyma_mode.set(nakyma >= 0 && nakyma <= 3 ? nakyma : -1);
    // The view set above is the stored number when it lies in 0..3, else -1 (e.g. 7 or -5 give
    // -1); the effects object applies it.
    v.aseta_nakyma(nakyma_mode());

    tasaa_valinnat();

    // The file names the colour in the words of the language it stores.
    const QString tiedoston_kieli = language();
    // tiedoston_kieli is captured before this load, because failing on the chosen language
    // switches language() to English. A stored colour below is mapped from that language to the
    // visible one; when the two match, it stays as it is.
    if (!lataa_kielitiedosto())
        return false;
    // Without a colour of the user's own, a new card takes the first colour
    // of the language now loaded, not of the list the window had before it.
    if (!vari_tallessa)
        Vari_Kentta_oletus.set(v.vari_oletus());
    else
        Vari_Kentta_oletus.set(kaanna_vari(Vari_Kentta_oletus(), tiedoston_kieli, m_nakyva_kieli));

    // By this point vari_tallessa has decided between the loaded language's default colour and the
    // user's own, translated one.
    debuggaa(QStringLiteral("Ini tiedosto luettu"));
    try {
        // Writing straight after reading mends the file: missing keys get their defaults, a
        // fallback language name is stored and the version is stamped.
        Kirjoita_ini();
    } catch (const qlt::IoError &e) {
        if (virhe == Kirjoitusvirhe::Heita)
            throw;
        varoita_kirjoitusvirheesta(e);
    }
    debuggaa(QStringLiteral("procedure lue_ini lopetettu"));
    return true;
}

void Tasetukset_store::varoita_kirjoitusvirheesta(const qlt::IoError &e)
{
    // Cleared first so that no variable left from an earlier message leaks in; the text's %fname%
    // and %error% are filled from these.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), QDir::toNativeSeparators(ini_tiedosto()));
    kieli.lisaa_muuttuja(QStringLiteral("%error%"), e.message());
    qlt::warningBox(kieli.hae_muuttujin(QStringLiteral("Options.PreferencesNotWritten")));
}

bool Tasetukset_store::vaihda_kieli(const QString &nimi)
{
    // An unknown language, or the current one ignoring case, changes nothing and reports success;
    // false comes only when no language file loads at all.
    if (!kielitiedosto(nimi) || qlt::ansiLowerCase(nimi) == qlt::ansiLowerCase(language()))
        return true;
    AsetusVaikutukset &v = vaikutukset();
    // A new card's colour that is the old language's first colour follows
    // the language; one the user chose stays.
    const bool oma_vari = Vari_Kentta_oletus() != v.vari_oletus();
    // oma_vari is computed above, before the switch, because vari_oletus follows the language that
    // is loaded.
    language.set(nimi);
    // The first text of a key wins, so the old language's texts go first.
    const bool silmukka = kieli.silmukka_tarkistus;
    // The loop-check flag is saved above and put back after the reset, so only the texts are
    // cleared.
    kieli.nollaa();
    kieli.silmukka_tarkistus = silmukka;
    if (!lataa_kielitiedosto())
        return false;
    if (!oma_vari)
        Vari_Kentta_oletus.set(v.vari_oletus());
    // A failed write here only warns; the language stays changed in memory.
    try {
        Kirjoita_ini();
    } catch (const qlt::IoError &e) {
        varoita_kirjoitusvirheesta(e);
    }
    return true;
}

bool Tasetukset_store::lataa_kielitiedosto()
{
    // ensimmainen, taken below before any load, decides whether the visible language and the Qt
    // translation follow this load.
    AsetusVaikutukset &v = vaikutukset();
    // Texts loaded earlier keep their place (the first text of a key wins).
    const bool ensimmainen = kieli.ladatut_rivit().isEmpty();
    // The chosen language, else the default one, whose name then stands in the
    // settings so that the file is mended by the write that follows.
    const QStringList ehdokkaat{language(), kOletusKieli};
    // The chosen language is tried first, then English; e.g. a stored name with no file falls back
    // to English, and language() then reads "English".
    for (const QString &nimi : ehdokkaat) {
        const std::optional<QString> path = kielitiedosto(nimi);
        if (!path)
            continue;
        try {
            v.lataa_kieli(*path);
        } catch (const qlt::IoError &e) {
            debuggaa(e.message());
            continue;
        }
        language.set(nimi);
        // Later loads leave m_nakyva_kieli and the Qt translation as they were, so colours are
        // still translated from the language first shown.
        if (ensimmainen || m_nakyva_kieli.isEmpty()) {
            m_nakyva_kieli = nimi;
            qlt::asenna_qt_kaannos(nimi);
        }
        v.paivita_ikkunat();
        return true;
    }
    qlt::errorBox(QStringLiteral("The language file data\\lang\\English.lang is missing or cannot be read.\r"
                                 "Quillotheque cannot run without it and will now close. Please install the program again."));
    // Asks the program to end; the false result tells the caller to stop.
    v.lopeta_ohjelma();
    return false;
}

// Rewrites every key the store owns through one TIniFile and commits them with UpdateFile. A
// qlt::IoError from the writes or from UpdateFile propagates at once. A failure to seal a password
// is raised only after everything else has been committed.
void Tasetukset_store::Kirjoita_ini()
{
    debuggaa(QStringLiteral("Procedure Kirjoita_ini - executed"));
    TIniFile ini(ini_tiedosto());

    // A password is sealed anew only when it changed, so that saving the
    // same settings leaves the file as it was.
    std::optional<qlt::IoError> sinettivirhe;
    // A password is skipped when the stored value is sealed and opens to the same clear text;
    // otherwise it is sealed and written.
    const auto salasana = [&](const QString &section, const QString &key, const QString &selva) {
        const QString vanha = ini.ReadString(section, key, QString());
        if (qlt::isProtectedPassword(vanha) && qlt::unprotectPassword(vanha) == selva) {
            // Unchanged; or sealed under a key we no longer have, which read
            // as empty: keep it rather than erase what another key may open.
            return;
        }
        try {
            // protectPassword or the write may raise; the first error is kept, later ones are
            // dropped, and the remaining settings still go out.
            ini.WriteString(section, key, qlt::protectPassword(selva));
        } catch (const qlt::IoError &e) {
            // The stored value stays as it was: never the password in the
            // clear, and never an empty value in place of the one kept there.
            if (!sinettivirhe)
                sinettivirhe = e;
        }
    };

    // The program version is stamped on every write.
    ini.WriteString(INFO, QStringLiteral("versionumero"), versio_teksti());

    ini.WriteBool(NAKYMA, QStringLiteral("kesto"), minuutteina());
    ini.WriteBool(NAKYMA, QStringLiteral("himmennys"), himmenna_taustakuva());
    ini.WriteString(NAKYMA, QStringLiteral("form_skin_dir"), skin_dir());
    ini.WriteString(NAKYMA, QStringLiteral("button_skin_dir"), button_dir());
    ini.WriteBool(NAKYMA, QStringLiteral("naytä_arvosana"), nayta_arvosana());
    ini.WriteBool(NAKYMA, QStringLiteral("fade_buttons"), Fade_buttons());
    ini.WriteBool(NAKYMA, QStringLiteral("smoothen_cover"), smoothen_cover());
    ini.WriteBool(NAKYMA, QStringLiteral("force_kentan_vari"), force_kentan_vari());

    ini.WriteBool(TALLENNUS, QStringLiteral("sortattuna"), tallenna_sortattuna());
    ini.WriteInteger(TALLENNUS, QStringLiteral("SaveSortBy"), asetukset.SaveSortBy);
    ini.WriteBool(TALLENNUS, QStringLiteral("Avaa_kannet_heti"), avaa_kannet_heti());

    // A language chosen for the next start gets the colour in its own words.
    ini.WriteString(TYHJAN_KORTTI, QStringLiteral("vari"), kaanna_vari(Vari_Kentta_oletus(), m_nakyva_kieli, language()));
    // The colour written above goes from the visible language's words to language()'s; e.g. with
    // English showing and Suomi chosen, an English colour is stored as the Suomi colour at the
    // same place.
    ini.WriteString(TYHJAN_KORTTI, QStringLiteral("kuvasuhde"), kuvasuhde_kentta_oletus());
    ini.WriteString(TYHJAN_KORTTI, QStringLiteral("aani"), aani_kentta_oletus());
    ini.WriteString(TYHJAN_KORTTI, QStringLiteral("formaatti"), Nopeus_kentta_oletus());
    ini.WriteString(TYHJAN_KORTTI, QStringLiteral("maa"), maa_kentta_oletus());

    ini.WriteString(TULOSTUS, QStringLiteral("tarroja"), Tarroja());
    ini.WriteBool(TULOSTUS, QStringLiteral("16bit"), print_16bit());
    ini.WriteInteger(TULOSTUS, QStringLiteral("def_kas_num_color"), asetukset.def_kas_num_color);
    ini.WriteString(TULOSTUS, QStringLiteral("DPI_X"), DPI_X_EDIT());
    ini.WriteString(TULOSTUS, QStringLiteral("DPI_Y"), DPI_Y_EDIT());
    ini.WriteBool(TULOSTUS, QStringLiteral("alternative"), alternative_printing());
    ini.WriteString(TULOSTUS, QStringLiteral("starra_fn"), asetukset.starra_fn);
    ini.WriteString(TULOSTUS, QStringLiteral("ptarra_fn"), asetukset.ptarra_fn);
    ini.WriteBool(TULOSTUS, QStringLiteral("ptarra_lisaa_nopeus"), asetukset.ptarra_lisaa_nopeus);
    ini.WriteBool(TULOSTUS, QStringLiteral("ptarra_add_alkupNimi"), asetukset.ptarra_add_alkupNimi);
    ini.WriteBool(TULOSTUS, QStringLiteral("ptarra_keskita"), asetukset.ptarra_keskita);

    ini.WriteBool(DVD, QStringLiteral("muuta_aani"), jos_dvd_muuta_aani());
    ini.WriteString(DVD, QStringLiteral("muuta_aani_muotoon"), aani_kentta_jos_dvd());
    ini.WriteBool(DVD, QStringLiteral("muuta_kuva"), jos_dvd_muuta_kuva());
    ini.WriteString(DVD, QStringLiteral("muuta_kuva_muotoon"), kuva_kentta_jos_dvd());
    ini.WriteBool(DVD, QStringLiteral("nimea_kasik"), jos_dvd_nimea_kasik());

    ini.WriteString(CUSTOM, QStringLiteral("custom1"), custom1_default());
    ini.WriteString(CUSTOM, QStringLiteral("custom2"), custom2_default());
    ini.WriteString(CUSTOM, QStringLiteral("custom3"), custom3_default());
    ini.WriteString(CUSTOM, QStringLiteral("custom4"), custom4_default());

    ini.WriteString(EMAIL, QStringLiteral("smtp_palvelin"), smtp_palvelin());
    ini.WriteString(EMAIL, QStringLiteral("email_addr"), email_addr());
    ini.WriteString(EMAIL, QStringLiteral("email_nimi"), email_nimi());
    ini.WriteString(EMAIL, QStringLiteral("email_username"), email_username());
    ini.WriteBool(EMAIL, QStringLiteral("email_logon"), email_logon());

    ini.WriteBool(SEKALAISTA, QStringLiteral("notify_enabled"), notify_enabled());
    ini.WriteString(SEKALAISTA, QStringLiteral("notify_dates"), notify_dates());
    ini.WriteString(SEKALAISTA, QStringLiteral("default_open"), default_open());
    const int nakyma = nakyma_mode();
    // Uses the same 0..3 range as lue_ini; anything else is stored as -1.
    ini.WriteInteger(SEKALAISTA, QStringLiteral("nakyma_mode"), nakyma >= 0 && nakyma <= 3 ? nakyma : -1);
    ini.WriteInteger(SEKALAISTA, QStringLiteral("warn_imdb"), asetukset.warn_imdb);
    ini.WriteBool(SEKALAISTA, QStringLiteral("BuildActorList"), BuildActorList());
    ini.WriteBool(SEKALAISTA, QStringLiteral("BuildFromCurrent"), BuildFromCurrent());
    ini.WriteBool(SEKALAISTA, QStringLiteral("BuildFromDB"), BuildFromDB());
    ini.WriteBool(SEKALAISTA, QStringLiteral("enable_internal_db"), enable_internal_db());
    ini.WriteBool(SEKALAISTA, QStringLiteral("kysy_pituus"), kysy_pituus());
    ini.WriteBool(SEKALAISTA, QStringLiteral("ala_kysy_jos"), ala_kysy_jos());
    ini.WriteString(SEKALAISTA, QStringLiteral("ala_kysy_jos_sisaltaa"), ala_kysy_jos_sisaltaa());

    ini.WriteBool(INTERNET, QStringLiteral("proxy_enabled"), proxy_enabled());
    ini.WriteString(INTERNET, QStringLiteral("proxy_addr"), proxy_addr());
    ini.WriteString(INTERNET, QStringLiteral("proxy_port"), proxy_port());
    ini.WriteString(INTERNET, QStringLiteral("proxy_username"), proxy_username());
    salasana(INTERNET, QStringLiteral("proxy_password"), proxy_password());

    ini.WriteBool(IMDB, QStringLiteral("dl_cover_default"), asetukset.dl_cover_default);
    ini.WriteBool(IMDB, QStringLiteral("use_akas"), use_akas());
    ini.WriteString(IMDB, QStringLiteral("akas_lang"), akas_lang());
    ini.WriteBool(IMDB, QStringLiteral("translate_genres"), translate_genres());

    ini.WriteString(FTP, QStringLiteral("hostname"), ftp_host_edit());
    ini.WriteString(FTP, QStringLiteral("port"), ftp_port_edit());
    ini.WriteString(FTP, QStringLiteral("uploadto"), ftp_upload_to_edit());
    ini.WriteString(FTP, QStringLiteral("username"), ftp_username_edit());
    salasana(FTP, QStringLiteral("password"), ftp_password_edit());
    ini.WriteString(FTP, QStringLiteral("template"), templates());
    ini.WriteBool(FTP, QStringLiteral("use_proxy"), ftp_use_proxy());
    ini.WriteBool(FTP, QStringLiteral("close_if_success"), ftp_close_if_success());

    ini.WriteString(LANGUAGE, QStringLiteral("language"), language());

    ini.WriteString(PALVELIMET, QStringLiteral("palauteosoite"), asetukset.palauteosoite);
    ini.WriteString(PALVELIMET, QStringLiteral("kotisivun_osoite"), asetukset.kotisivun_osoite);
    ini.WriteString(PALVELIMET, QStringLiteral("imdb_us_palvelin"), asetukset.imdb_us_palvelin);
    ini.WriteString(PALVELIMET, QStringLiteral("imdb_alias_palvelin"), asetukset.imdb_alias_palvelin);
    ini.WriteString(PALVELIMET, QStringLiteral("kansikuvapalvelin1"), asetukset.kansikuvapalvelin1);
    ini.WriteString(PALVELIMET, QStringLiteral("kansikuvapalvelin2"), asetukset.kansikuvapalvelin2);
    ini.WriteString(PALVELIMET, QStringLiteral("paivitysosoite"), asetukset.paivitysosoite);

    // Committed before the sealing error is raised, so every other value reaches the file; if
    // UpdateFile itself throws, its error is the one seen.
    ini.UpdateFile();
    if (sinettivirhe)
        throw *sinettivirhe;
    debuggaa(QStringLiteral("Procedure kirjoita_ini valmis!"));
}

void Tasetukset_store::resetoi_asetukset()
{
    debuggaa(QStringLiteral("Resetoimme asetukset!"));
    // Every value the dialog shows takes its default; Save writes them and
    // Cancel reads the file back. What the dialog does not show stays: the
    // language, the label window's choices, the hidden boxes, the service
    // hosts and the agreement and view the program keeps for itself.
    TIniFile pidetyt;
    // pidetyt is a TIniFile made without a file name, holding only the kept values; read back
    // through lue_arvot, every key it lacks takes the same default as a key missing from the file.
    pidetyt.WriteBool(NAKYMA, QStringLiteral("himmennys"), himmenna_taustakuva());
    pidetyt.WriteBool(NAKYMA, QStringLiteral("naytä_arvosana"), nayta_arvosana());
    pidetyt.WriteBool(NAKYMA, QStringLiteral("force_kentan_vari"), force_kentan_vari());
    pidetyt.WriteInteger(TULOSTUS, QStringLiteral("def_kas_num_color"), asetukset.def_kas_num_color);
    pidetyt.WriteString(TULOSTUS, QStringLiteral("starra_fn"), asetukset.starra_fn);
    pidetyt.WriteString(TULOSTUS, QStringLiteral("ptarra_fn"), asetukset.ptarra_fn);
    pidetyt.WriteBool(TULOSTUS, QStringLiteral("ptarra_lisaa_nopeus"), asetukset.ptarra_lisaa_nopeus);
    pidetyt.WriteBool(TULOSTUS, QStringLiteral("ptarra_add_alkupNimi"), asetukset.ptarra_add_alkupNimi);
    pidetyt.WriteBool(TULOSTUS, QStringLiteral("ptarra_keskita"), asetukset.ptarra_keskita);
    pidetyt.WriteBool(FTP, QStringLiteral("use_proxy"), ftp_use_proxy());
    pidetyt.WriteBool(IMDB, QStringLiteral("dl_cover_default"), asetukset.dl_cover_default);
    pidetyt.WriteString(LANGUAGE, QStringLiteral("language"), language());
    pidetyt.WriteInteger(SEKALAISTA, QStringLiteral("warn_imdb"), asetukset.warn_imdb);
    pidetyt.WriteInteger(SEKALAISTA, QStringLiteral("nakyma_mode"), nakyma_mode());
    pidetyt.WriteString(PALVELIMET, QStringLiteral("palauteosoite"), asetukset.palauteosoite);
    pidetyt.WriteString(PALVELIMET, QStringLiteral("kotisivun_osoite"), asetukset.kotisivun_osoite);
    pidetyt.WriteString(PALVELIMET, QStringLiteral("imdb_us_palvelin"), asetukset.imdb_us_palvelin);
    pidetyt.WriteString(PALVELIMET, QStringLiteral("imdb_alias_palvelin"), asetukset.imdb_alias_palvelin);
    pidetyt.WriteString(PALVELIMET, QStringLiteral("kansikuvapalvelin1"), asetukset.kansikuvapalvelin1);
    pidetyt.WriteString(PALVELIMET, QStringLiteral("kansikuvapalvelin2"), asetukset.kansikuvapalvelin2);
    pidetyt.WriteString(PALVELIMET, QStringLiteral("paivitysosoite"), asetukset.paivitysosoite);

    // The default DPI asks the printer; without an answer the known one stays.
    const QString dpi_x = DPI_X_EDIT(), dpi_y = DPI_Y_EDIT();
    // The DPI texts are saved just above because lue_arvot finds no DPI here, sets "0" and asks
    // the printer. The view number read back is dropped, since only lue_ini sets nakyma_mode.
    int nakyma = 0;
    bool vari_tallessa = false;
    // Setting the defaults fires the handlers as reading does, so the skin may reload and covers
    // may be unpacked.
    lue_arvot(pidetyt, nakyma, vari_tallessa);
    tasaa_valinnat();
    // e.g. with no printer the texts come back "0", so the old "300" and "300" return with their
    // positions; an answer from the printer is kept instead.
    if (DPI_X_EDIT() == QLatin1String("0") || DPI_Y_EDIT() == QLatin1String("0")) {
        DPI_X_EDIT.set(dpi_x);
        DPI_Y_EDIT.set(dpi_y);
        UpDown_DPI_X.set(dpiPosition(qlt::strToIntDef(dpi_x, 0)));
        UpDown_DPI_Y.set(dpiPosition(qlt::strToIntDef(dpi_y, 0)));
    }
}

bool Tasetukset_store::tarkista_email_asetukset()
{
    const auto puuttuu = [this] {
        return smtp_palvelin().isEmpty() || email_nimi().isEmpty() || email_addr().isEmpty();
    };
    // If the server, name or address is missing, the user is offered the email sheet; the values
    // are tested again afterwards, so filling them in there passes.
    if (puuttuu()
        && qlt::ui().messageDlg(kieli.hae(QStringLiteral("Options.InvalidEmailSettings1")), qlt::MsgType::Warning, qlt::Buttons::YesNoKeep)
               == qlt::mrYes)
        vaikutukset().nayta_asetukset(email_sivu);
    if (!puuttuu())
        return true;
    // Still missing after that: an error box and false, for the caller to stop on.
    qlt::errorBox(kieli.hae(QStringLiteral("Options.InvalidEmailSettings2")));
    return false;
}

void Tasetukset_store::Detect_DPI_buttonClick()
{
    // With no DPI from the printer, all four values stay unchanged.
    const std::optional<qlt::PrinterDpi> dpi = qlt::printer().currentPrinterDpi();
    if (!dpi)
        return;
    // The positions are clamped but the texts show the printer's own number; e.g. 12000 puts the
    // spinner at 9999 and the text at "12000".
    UpDown_DPI_X.set(dpiPosition(dpi->x));
    UpDown_DPI_Y.set(dpiPosition(dpi->y));
    DPI_X_EDIT.set(QString::number(dpi->x));
    DPI_Y_EDIT.set(QString::number(dpi->y));
}

Tasetukset_store &asetukset_form()
{
    // Made on first call and kept for the program's lifetime, which the member references captured
    // by the constructor's handlers depend on.
    static Tasetukset_store store;
    return store;
}
