// The main window's skins: both "skin.ini" files read and applied, the
// backgrounds, and the dimming of the background under modal windows.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "main/VelaButton.h"
#include "main/TVelaScrollUnit.h"
#include "main/ulkoasu.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

const QString kDefault = QStringLiteral("default");

// The path when it names a readable picture, which goes into `image`; else empty.
QString luettava_kuva(const QString &path, QImage &image)
{
    // The picture is loaded into a local first, so a failed read leaves `image` as it was. That
    // lets a caller keep an earlier picture or try a second source into the same variable.
    QImage luettu;
    if (path.isEmpty() || !QFileInfo(path).isFile() || !luettu.load(path))
        return {};
    image = luettu;
    return path;
}

// Builds one style sheet rule for the widget class named by `widget`, with each colour written by
// QColor::name() as #rrggbb. For example, tyyli("QLineEdit", black, white, black, false) gives
// "QLineEdit { color: #000000; background-color: #ffffff; border: 1px solid #000000; font-weight:
// normal; }".
QString tyyli(const char *widget, const QColor &text, const QColor &background, const QColor &border, bool bold)
{
    return QStringLiteral("%1 { color: %2; background-color: %3; border: 1px solid %4; %5 }")
        .arg(QLatin1String(widget), text.name(), background.name(), border.name(),
             // Said either way: a weight left unsaid stays with a combo's edit.
             bold ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;"));
}

// The button's section: its component name up to the first "_".
QString napin_osio(const QWidget *nappi)
{
    const QString name = nappi->objectName();
    // "Play_big" gives "Button.Play", a name with no "_" is used whole, and "_x" gives just
    // "Button.".
    const qsizetype cut = name.indexOf(u'_');
    return QStringLiteral("Button.") + (cut < 0 ? name : name.left(cut));
}

} // namespace

// Entry point for every reload of the look. The flag makes a nested request return at once. It is
// cleared before an exception is rethrown, so one failed load does not block every later one.
void TMain_form::lataa_ulkoasu()
{
    // Reading the settings again on the way to the default skin changes look
    // options, whose handlers ask for a load; the load in progress covers them.
    if (m_ulkoasu_kesken)
        return;
    m_ulkoasu_kesken = true;
    try {
        lataa_ulkoasu_kerran(true);
    } catch (...) {
        m_ulkoasu_kesken = false;
        throw;
    }
    m_ulkoasu_kesken = false;
}

// `saa_palata` says whether the user may be offered the default skin. The recursive call below
// passes false, so a default skin with missing files ends in a plain error box instead of asking
// again.
void TMain_form::lataa_ulkoasu_kerran(bool saa_palata)
{
    debuggaa(QStringLiteral("Main_form.lataa_ulkoasu [1/2]"));
    // Counts every pass, including the second pass made after switching to the default skin.
    ++m_latauksia;
    auto &store = asetukset_form();
    TAsetukset &a = store.asetukset;

    // An empty or unsafe skin name falls back to the default skin like a
    // missing one: nothing outside "skins/" is read and no edit is lost.
    const QString ikkuna_ini = skin_polku(store.skin_dir.value(), QStringLiteral("skin.ini"));
    const QString nappi_ini = skin_polku(store.button_dir.value(), QStringLiteral("skin.ini"));
    // Both names are reset together, even when only one of the two files is missing.
    if (ikkuna_ini.isEmpty() || nappi_ini.isEmpty() || !QFileInfo(ikkuna_ini).isFile() || !QFileInfo(nappi_ini).isFile()) {
        qlt::errorBox(QStringLiteral("ERROR: Invalid skin setting, using default skin. Fix by going to preferences and saving!"));
        store.skin_dir.set(kDefault);
        store.button_dir.set(kDefault);
    }
    // Read only after the possible reset, so everything below uses the names actually in force.
    const QString ikkunaskin = store.skin_dir.value();
    const QString nappiskin = store.button_dir.value();

    TSkinIni ikkuna;
    ikkuna.lataa(skin_polku(ikkunaskin, QStringLiteral("skin.ini")));
    const QString texts = QStringLiteral("Texts");
    a.MainForm_normal = ikkuna.lue_vari(texts, QStringLiteral("MainForm_normal"), 0);
    a.MainForm_hilighted = ikkuna.lue_vari(texts, QStringLiteral("MainForm_hilighted"), 0x00FFFF);
    a.MainForm_dimmed = ikkuna.lue_vari(texts, QStringLiteral("MainForm_dimmed"), 0x00EEEE);
    a.MainForm_Bottom = ikkuna.lue_vari(texts, QStringLiteral("MainForm_Bottom"), 0);
    a.Others_normal = ikkuna.lue_vari(texts, QStringLiteral("Others_normal"), 0);
    a.Others_hilighted = ikkuna.lue_vari(texts, QStringLiteral("Others_hilighted"), 0x00FFFF);
    a.Rating_empty = ikkuna.lue(QStringLiteral("MainForm"), QStringLiteral("Rating_empty"));
    a.Rating_full = ikkuna.lue(QStringLiteral("MainForm"), QStringLiteral("Rating_full"));
    const QString fields = QStringLiteral("Fields");
    a.Fields_text = ikkuna.lue_vari(fields, QStringLiteral("Fields_text"), 0);
    a.Fields_background = ikkuna.lue_vari(fields, QStringLiteral("Fields_background"), 0xFFFFFF);
    a.Extras = ikkuna.lue_vari(fields, QStringLiteral("Extras"), 0xFFFFFF);
    a.Fields_border = ikkuna.lue_vari(fields, QStringLiteral("Fields_border"), 0);
    a.Fields_DownArrow = ikkuna.lue_vari(fields, QStringLiteral("Fields_DownArrow"), 0xC5D6D9);
    // Kept in a local and stored in m_lihavoitu only after the pictures are settled. If the second
    // pass runs, its value wins.
    const bool lihava = ikkuna.lue_totuus(fields, QStringLiteral("Use_bold_font"), false);

    TSkinIni napit_ini;
    napit_ini.lataa(skin_polku(nappiskin, QStringLiteral("skin.ini")));
    const QString mf = QStringLiteral("MainForm");
    a.auto_icon_fn = napit_ini.lue(mf, QStringLiteral("auto_icon"));
    a.cover_icon_fn = napit_ini.lue(mf, QStringLiteral("cover_icon"));
    a.info_icon_fn = napit_ini.lue(mf, QStringLiteral("info_icon"));
    a.list_icon_fn = napit_ini.lue(mf, QStringLiteral("list_icon"));
    a.cover_available_icon_fn = napit_ini.lue(mf, QStringLiteral("cover_available_icon"));
    a.info_available_icon_fn = napit_ini.lue(mf, QStringLiteral("info_available_icon"));
    a.list_info_icon_fn = napit_ini.lue(mf, QStringLiteral("list&info_icon"));
    a.icon_hilight = napit_ini.lue_luku(mf, QStringLiteral("icon_hilight"), 50);
    // This amount is applied to every main-window button further down and is also handed to the
    // hook for the other windows' buttons.
    const int hilight = napit_ini.lue_luku(QStringLiteral("Buttons"), QStringLiteral("Hilight"), 40);

    // Every picture is read before anything changes. One that the skin lacks
    // or that cannot be read is taken from the default skin, so the window
    // keeps all its controls, and is named in one message afterwards.
    TSkinIni oletus_ini;
    oletus_ini.lataa(skin_polku(kDefault, QStringLiteral("skin.ini")));
    QStringList puuttuvat;
    // Reads the file name under [osio] avain and tries that file in `skin`. On failure it records
    // "skins/<skin>/<name>", or "skins/<skin>/[osio] avain" when the key is absent, once per
    // entry. It then tries the name the default skin gives for the same key. It returns the path
    // that was read, or empty, and sets `kuva` only on success. For example, skin "blue" naming a
    // missing "play.png" lists "skins/blue/play.png" and shows the default skin's picture.
    const auto kuva = [&](const QString &skin, const TSkinIni &ini, const QString &osio, const QString &avain,
                          QImage &kuva) -> QString {
        const QString nimi = ini.lue(osio, avain);
        if (QString polku = luettava_kuva(skin_polku(skin, nimi), kuva); !polku.isEmpty())
            return polku;
        const QString puuttuu = QStringLiteral("skins/") + skin + u'/'
                                + (nimi.isEmpty() ? QStringLiteral("[%1] %2").arg(osio, avain) : nimi);
        if (!puuttuvat.contains(puuttuu))
            puuttuvat << puuttuu;
        // The default skin has nothing to stand in for itself.
        if (skin == kDefault)
            return {};
        return luettava_kuva(skin_polku(kDefault, oletus_ini.lue(osio, avain)), kuva);
    };

    // Holds everything gathered for one button before anything is changed: the path for
    // LoadFromFile, the optional hilight picture and the bounds.
    struct TNapinKuvat {
        TVelaButton *nappi;
        QString normaali;
        QImage valo;
        QRect paikka;
    };
    std::vector<TNapinKuvat> napin_kuvat;
    for (TVelaButton *nappi : napit()) {
        const QString osio = napin_osio(nappi);
        QImage normaali, valo;
        const QString polku = kuva(nappiskin, napit_ini, osio, QStringLiteral("Normal"), normaali);
        // A ready-made hilight picture is optional; one that is there must be readable.
        const QString valon_nimi = napit_ini.lue(osio, QStringLiteral("Hilight"));
        const QString valon_polku = skin_polku(nappiskin, valon_nimi);
        if (QFileInfo(valon_polku).isFile() && luettava_kuva(valon_polku, valo).isEmpty())
            puuttuvat << QStringLiteral("skins/") + nappiskin + u'/' + valon_nimi;
        // The rectangle holds left, top, width and height in that order, as SetBounds takes them
        // below.
        napin_kuvat.push_back({nappi, polku, valo,
                               QRect(napit_ini.lue_luku(osio, QStringLiteral("left"), 0), napit_ini.lue_luku(osio, QStringLiteral("top"), 376),
                                     napit_ini.lue_luku(osio, QStringLiteral("width"), 81), napit_ini.lue_luku(osio, QStringLiteral("height"), 33))});
    }

    QImage info_available_icon, cover_available_icon, cover_icon, info_icon, list_icon, list_info_icon, auto_icon;
    kuva(nappiskin, napit_ini, mf, QStringLiteral("info_available_icon"), info_available_icon);
    kuva(nappiskin, napit_ini, mf, QStringLiteral("cover_available_icon"), cover_available_icon);
    kuva(nappiskin, napit_ini, mf, QStringLiteral("cover_icon"), cover_icon);
    kuva(nappiskin, napit_ini, mf, QStringLiteral("info_icon"), info_icon);
    kuva(nappiskin, napit_ini, mf, QStringLiteral("list_icon"), list_icon);
    kuva(nappiskin, napit_ini, mf, QStringLiteral("list&info_icon"), list_info_icon);
    kuva(nappiskin, napit_ini, mf, QStringLiteral("auto_icon"), auto_icon);

    // `ohi` is a scratch picture shared by the four sort and find pictures. Only their paths are
    // kept, so each read overwrites it.
    QImage uusi_tausta, uusi_tausta_muut, uusi_peukalo, ohi;
    kuva(ikkunaskin, ikkuna, QStringLiteral("FormBackground"), QStringLiteral("Main"), uusi_tausta);
    kuva(ikkunaskin, ikkuna, QStringLiteral("FormBackground"), QStringLiteral("Others"), uusi_tausta_muut);
    kuva(ikkunaskin, ikkuna, mf, QStringLiteral("Scrollbar_thumb"), uusi_peukalo);
    // An empty entry here means that neither skin could supply that picture.
    const QStringList muut = {kuva(nappiskin, napit_ini, QStringLiteral("SortForm"), QStringLiteral("Sort"), ohi),
                              kuva(nappiskin, napit_ini, QStringLiteral("SortForm"), QStringLiteral("Cancel"), ohi),
                              kuva(nappiskin, napit_ini, QStringLiteral("FindForm"), QStringLiteral("Find"), ohi),
                              kuva(nappiskin, napit_ini, QStringLiteral("FindForm"), QStringLiteral("Cancel"), ohi)};

    if (!puuttuvat.isEmpty()) {
        const QString luettelo = puuttuvat.join(u'\n');
        // When both skins are already the default, there is nothing to fall back to.
        const bool jo_oletus = ikkunaskin == kDefault && nappiskin == kDefault;
        // On the second pass, or when already on the default skin, only a plain error box is
        // shown.
        if (saa_palata && !jo_oletus) {
            // The default skin is offered once; No keeps this skin with the stand-ins.
            if (qlt::ui().messageDlg(QStringLiteral("ERROR: Skin files missing! Restore default skin?\n\n") + luettelo,
                                     qlt::MsgType::Error, qlt::Buttons::YesNoKeep)
                == qlt::mrYes) {
                store.lue_ini();
                store.skin_dir.set(kDefault);
                store.button_dir.set(kDefault);
                store.Kirjoita_ini();
                // Nothing has been applied yet, so returning after the second pass leaves only
                // that pass's results on screen.
                lataa_ulkoasu_kerran(false);
                return;
            }
        } else {
            // Nothing to stand in: what is there is shown, the rest keeps its look.
            qlt::errorBox(QStringLiteral("ERROR: Skin files missing!\n\n") + luettelo);
        }
    }

    for (const TNapinKuvat &k : napin_kuvat) {
        // An empty path keeps the button's current picture, but the bounds below are still
        // applied.
        if (!k.normaali.isEmpty())
            k.nappi->LoadFromFile(k.normaali);
        if (!k.valo.isNull())
            k.nappi->setHilightBitmap(k.valo);
        k.nappi->SetBounds(k.paikka.x(), k.paikka.y(), k.paikka.width(), k.paikka.height());
    }
    // A picture that neither skin has leaves the one shown before.
    const auto aseta = [](QImage &kohde, const QImage &uusi) {
        if (!uusi.isNull())
            kohde = uusi;
    };
    aseta(a.info_available_icon, info_available_icon);
    aseta(a.cover_available_icon, cover_available_icon);
    aseta(a.cover_icon, cover_icon);
    aseta(a.info_icon, info_icon);
    aseta(a.list_icon, list_icon);
    aseta(a.list_info_icon, list_info_icon);
    aseta(a.auto_icon, auto_icon);
    aseta(taustakuva, uusi_tausta);
    aseta(taustakuva_muut, uusi_tausta_muut);
    if (!uusi_peukalo.isNull())
        VelaScroll->setThumb(uusi_peukalo);
    // The hook runs only when all four sort and find pictures were found. A partial set leaves the
    // other windows' buttons unchanged.
    if (koukut.muiden_napit && !muut.contains(QString()))
        koukut.muiden_napit(muut, hilight, store.Fade_buttons.value());

    // ulkoasu_kentille reads the boldness from this member, not from a parameter.
    m_lihavoitu = lihava;
    ulkoasu_kentille();
    for (TVelaButton *nappi : napit()) {
        nappi->setHilightAmount(hilight);
        nappi->setUseFading(store.Fade_buttons.value());
    }

    if (koukut.piirra_arvosana)
        koukut.piirra_arvosana();
    aseta_tekstivarit();
    if (koukut.muut_tekstivarit)
        koukut.muut_tekstivarit(a.Others_normal, a.Others_hilighted);
    if (koukut.korosta_kentta)
        koukut.korosta_kentta(nullptr);
    // Both the client area and the whole window are scheduled for repaint, so the new backgrounds
    // and colours are shown.
    asiakasalue->update();
    update();
    debuggaa(QStringLiteral("ulkoasu ladattu ja otettu käyttöön [2/2]"));
}

// Turns the field colours in the settings into style sheets for the edits, check boxes, comment
// field, combos, extras panel and grids under asiakasalue.
void TMain_form::ulkoasu_kentille()
{
    const TAsetukset &a = asetukset_form().asetukset;
    const bool bold = m_lihavoitu;
    for (QLineEdit *e : asiakasalue->findChildren<QLineEdit *>()) {
        // Edits whose "Tag" property is not 0 are skipped, and so is a combo box's own edit, which
        // the combo rule below styles.
        if (e->property("Tag").toInt() != 0 || qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        e->setStyleSheet(tyyli("QLineEdit", a.Fields_text, a.Fields_background, a.Fields_border, bold));
        // The width is kept and the height is set to 21 for each styled edit.
        e->resize(e->width(), 21);
    }
    // tcolor turns the colour into the integer form that the arithmetic below works on.
    const quint32 extras = tcolor(a.Extras);
    for (QCheckBox *box : asiakasalue->findChildren<QCheckBox *>()) {
        QString s = QStringLiteral("QCheckBox { color: %1; background-color: %2; } QCheckBox::indicator { border: 1px solid %3; background: %2; width: 10px; height: 10px; } QCheckBox::indicator:checked { background: %1; }")
                        .arg(a.Fields_text.name(), a.Extras.name(), a.Fields_border.name());
        // Plain integer arithmetic on the colour value, as the skin format defines it.
        if (qint64(extras) - 0x222222 > 0)
            s += QStringLiteral(" QCheckBox::indicator:pressed { background: %1; }").arg(tcolor_vari(extras - 0x222222).name());
        if (qint64(extras) + 0x222222 < 0xFFFFFF)
            s += QStringLiteral(" QCheckBox:focus { background-color: %1; }").arg(tcolor_vari(extras + 0x222222).name());
        box->setStyleSheet(s);
    }
    Kommentti_Kentta->setStyleSheet(tyyli("QPlainTextEdit", a.Fields_text, a.Fields_background, a.Fields_border, bold));
    for (QComboBox *c : asiakasalue->findChildren<QComboBox *>())
        c->setStyleSheet(tyyli("QComboBox", a.Fields_text, a.Fields_background, a.Fields_border, bold)
                         + QStringLiteral(" QComboBox::drop-down { background-color: %1; border-left: 1px solid %2; width: 14px; }"
                                          " QComboBox::down-arrow { image: url(:/main/combo_arrow.png); }")
                               .arg(a.Fields_DownArrow.name(), a.Fields_border.name()));
    extrat_panel->setStyleSheet(QStringLiteral("QFrame#extrat_panel { background-color: %1; border: 1px solid %2; }")
                                    .arg(a.Fields_background.name(), a.Fields_border.name()));
    // The extras fields take the Extras colour as their background and are never bold.
    Extra_info->setStyleSheet(tyyli("QLineEdit", a.Fields_text, a.Extras, a.Fields_border, false));
    hintmemo->setStyleSheet(tyyli("QPlainTextEdit", a.Fields_text, a.Extras, a.Fields_border, false));
    // The down-arrow colour is reused for the grid lines.
    const QString grid = tyyli("QTableWidget", a.Fields_text, a.Fields_background, a.Fields_border, false)
        + QStringLiteral(" QTableWidget { gridline-color: %1; font-size: 11px; }").arg(a.Fields_DownArrow.name());
    custom_kentat_grid->setStyleSheet(grid);
    Muut_elokuvat_grid->setStyleSheet(grid);
}

// Dims the background by `amount` while a modal window is open, after keeping an undimmed copy for
// palauta_tausta. It does nothing when the setting is off or there is no background.
void TMain_form::himmenna_tausta(int amount)
{
    if (!asetukset_form().himmenna_taustakuva.value() || taustakuva.isNull())
        return;
    // The kept copy is converted to RGB888, so a restored background has that format.
    taustakuva_tallessa = taustakuva.convertToFormat(QImage::Format_RGB888);
    himmenna_bitmap(taustakuva, amount);
    // repaint() paints at once rather than later, so the dimming shows before the modal window
    // takes over.
    asiakasalue->repaint();
}

void TMain_form::palauta_tausta()
{
    // Without a kept copy, which is the case when the dimming was skipped, nothing is restored.
    if (!asetukset_form().himmenna_taustakuva.value() || !taustakuva_tallessa)
        return;
    taustakuva = *taustakuva_tallessa;
    taustakuva_tallessa.reset();
    asiakasalue->repaint();
}

void TMain_form::ReloadSKINClick()
{
    // Goes through the guarded entry point, so a reload asked for during a load is ignored.
    lataa_ulkoasu();
}
