// The main window's tables: where every component sits, and which language
// text goes to which component.
#include "main/main_form_code.h"

#include "core/lang_code.h"

namespace {

using K = TKomponentinPaikka;

// Every component of the client area, where the window's layout puts it.
constexpr K kGeometria[] = {
    // Row 56
    {"Nimi", 8, 56, 86, 21, -1},
    {"nimi_kentta", 96, 56, 177, 21, 0},
    {"AlkupNimi_kentta", 320, 56, 209, 21, 1},
    {"arvosana_kuva", 538, 56, 113, 21, -1},
    // Row 88
    {"Paanayttelijat", 8, 88, 86, 21, -1},
    {"paanayttelijat_kentta", 96, 88, 556, 21, 2},
    // Row 120
    {"Maa", 8, 120, 86, 21, -1},
    {"maa_kentta", 96, 120, 177, 21, 3},
    {"Vuosi", 280, 120, 78, 21, -1},
    {"Vuosi_Kentta", 360, 120, 65, 21, 4},
    {"Formaatti", 440, 120, 70, 21, -1},
    {"formaatti_kentta", 512, 120, 49, 21, 5},
    {"region_kentta", 560, 120, 38, 21, 6},
    {"dvd_type_kentta", 597, 120, 55, 21, 7},
    // Row 152
    {"Luokitus", 8, 152, 86, 21, -1},
    {"luokitus_kentta", 96, 152, 177, 21, 8},
    {"Kesto", 280, 152, 78, 21, -1},
    {"kesto_kentta", 360, 152, 65, 21, 9},
    {"Kasetilla", 440, 149, 70, 28, -1},
    {"kasetilla_kentta", 512, 152, 65, 21, 10},
    {"sijainti_kentta", 600, 152, 52, 21, 11},
    // Row 184
    {"Aani", 8, 184, 86, 21, -1},
    {"aani_kentta", 96, 184, 177, 21, 12},
    {"Varit", 280, 184, 78, 21, -1},
    {"vari_kentta", 360, 184, 65, 21, 13},
    {"kuvasuhde", 440, 184, 70, 21, -1},
    {"kuvasuhde_kentta", 512, 184, 140, 21, 14},
    // Rows 216 to 341
    {"Ohjaaja", 8, 216, 86, 21, -1},
    {"Ohjaaja_Kentta", 96, 216, 329, 21, 15},
    {"Kasikirjoitus", 8, 248, 86, 21, -1},
    {"Kasikirjoitus_kentta", 96, 248, 329, 21, 16},
    {"Juoni", 8, 280, 86, 16, -1},
    {"Kommentit", 8, 296, 86, 16, -1},
    {"Extrat", 8, 312, 86, 16, -1},
    {"Kommentti_Kentta", 96, 280, 329, 49, 17},
    {"extrat_panel", 96, 280, 329, 82, -1},
    {"Lainassa", 8, 341, 86, 21, -1},
    {"lainassa_kentta", 96, 341, 329, 21, 18},
    // The extras panel
    {"Extra1", 8, 5, 102, 16, -1, "extrat_panel"},
    {"Extra2", 8, 21, 102, 16, -1, "extrat_panel"},
    {"Extra3", 8, 37, 102, 16, -1, "extrat_panel"},
    {"Extra4", 112, 5, 110, 16, -1, "extrat_panel"},
    {"Extra5", 112, 21, 110, 16, -1, "extrat_panel"},
    {"Extra6", 112, 37, 110, 16, -1, "extrat_panel"},
    {"Extra7", 224, 5, 102, 16, -1, "extrat_panel"},
    {"Extra8", 224, 21, 102, 16, -1, "extrat_panel"},
    {"Extra9", 224, 37, 102, 16, -1, "extrat_panel"},
    {"dvdinfo_label", 8, 56, 54, 18, -1, "extrat_panel"},
    {"Extra_info", 64, 57, 257, 18, -1, "extrat_panel"},
    // Side panel and its view icons
    {"lista_and_info_icon", 440, 216, 21, 21, -1},
    {"lista_icon", 440, 242, 21, 21, -1},
    {"info_icon", 440, 268, 21, 21, -1},
    {"kansi_icon", 440, 293, 21, 21, -1},
    {"auto_icon", 440, 318, 21, 21, -1},
    {"Muut_elokuvat_grid", 467, 216, 185, 67, -1},
    {"custom_kentat_grid", 467, 280, 185, 82, -1},
    {"cover_image", 467, 216, 185, 145, -1},
    // Buttons (placed by the button skin), slider and bottom texts
    {"VelaScroll", 8, 424, 417, 17, -1},
    {"Tietue_label", 440, 426, 215, 16, -1},
    {"tiedosto", 8, 449, 425, 16, -1},
    {"Tekija", 440, 449, 215, 16, -1},
};

using T = TPaaikkunanTeksti;
// Short names for where a text goes: a component's caption, its hover hint, or the item list of a
// dropdown, as used by the DropdownBox entries at the end of kTekstit.
constexpr auto C = TTekstinKohde::Caption;
constexpr auto H = TTekstinKohde::Hint;
constexpr auto I = TTekstinKohde::Items;

// Each entry pairs a language key with a component's object name and a target. One component can
// take several entries with different targets, such as "kuvasuhde" and "Kesto", which take both a
// caption and a hint. Many names here, like the menu actions and the buttons, have no place in
// kGeometria, since the table covers menus and skin-placed buttons as well as client-area
// components. Being constexpr, every kieliavain key must be known at compile time.
constexpr T kTekstit[] = {
    {kieliavain("Main.MovieName"), "Nimi", C},
    {kieliavain("Main.Cast"), "Paanayttelijat", C},
    {kieliavain("Main.Country"), "Maa", C},
    {kieliavain("Main.Year"), "Vuosi", C},
    {kieliavain("Main.Format"), "Formaatti", C},
    {kieliavain("Main.Genre"), "Luokitus", C},
    {kieliavain("Main.Runtime"), "Kesto", C},
    {kieliavain("Main.IDNumber"), "Kasetilla", C},
    {kieliavain("Main.AudioTrack"), "Aani", C},
    {kieliavain("Main.Colors"), "Varit", C},
    {kieliavain("Main.AspectRatio"), "kuvasuhde", C},
    {kieliavain("Main.AspectRatio.Tooltip"), "kuvasuhde", H},
    {kieliavain("Main.Director"), "Ohjaaja", C},
    {kieliavain("Main.Script"), "Kasikirjoitus", C},
    {kieliavain("Main.Plot"), "Juoni", C},
    {kieliavain("Main.Comments"), "Kommentit", C},
    {kieliavain("Main.Extras"), "Extrat", C},
    {kieliavain("Main.DVDAdditionalInfo"), "dvdinfo_label", C},
    {kieliavain("Main.LentTo"), "Lainassa", C},

    {kieliavain("Main.Button.List.Tooltip"), "List_button", H},
    {kieliavain("Main.Button.Find.Tooltip"), "find_button", H},
    {kieliavain("Main.Button.Sort.Tooltip"), "sort_button", H},
    {kieliavain("Main.Button.Del.Tooltip"), "del_button", H},
    {kieliavain("Main.Button.New.Tooltip"), "new_button", H},
    {kieliavain("Main.Button.NextCard.Tooltip"), "next_button", H},
    {kieliavain("Main.Button.PreviousCard.Tooltip"), "prev_button", H},

    {kieliavain("Main.Hint.RuntimeLabel"), "Kesto", H},
    {kieliavain("Main.Hint.RuntimeField"), "kesto_kentta", H},
    {kieliavain("Main.oml.Hint"), "Muut_elokuvat_grid", H},

    {kieliavain("Menu.File"), "Menu_tiedosto", C},
    {kieliavain("Menu.File.New"), "Uusi_Menu", C},
    {kieliavain("Menu.File.Open"), "Avaa_Menu", C},
    {kieliavain("Menu.File.QuickOpen"), "Quick_avaa", C},
    {kieliavain("Menu.File.MergeDatabase"), "MergeDatabase", C},
    {kieliavain("Menu.File.Save"), "Tallenna_Menu", C},
    {kieliavain("Menu.File.SaveAs"), "SaveWithOptions", C},
    {kieliavain("Menu.File.Exit"), "Lopeta_Menu", C},
    {kieliavain("Menu.File.UploadToFTP"), "SendToFtp", C},
    {kieliavain("Menu.File.SaveListToTextfile"), "TallennaListaTekstiTiedostoon", C},
    {kieliavain("Menu.File.SaveListToHtmlfile"), "TallennaListaHtmlTiedostoon", C},

    {kieliavain("Menu.Edit"), "MuokkaaMenu", C},
    {kieliavain("Menu.Edit.Undo"), "menu_undo", C},
    {kieliavain("Menu.Edit.CopyCard"), "kopioi_kortti", C},
    {kieliavain("Menu.Edit.PasteCard"), "Liita_kortti", C},
    {kieliavain("Menu.Edit.Find"), "etsi_menu", C},

    {kieliavain("Menu.Tools"), "Toiminnot", C},
    {kieliavain("Menu.Tools.LoanMovie"), "Lainaakasetti", C},
    {kieliavain("Menu.Tools.LoanProfiles"), "Lainaajaprofiilit", C},
    {kieliavain("Menu.Tools.CheckForLoaned"), "TarkistaLainatut", C},
    {kieliavain("Menu.Tools.LoanHistory"), "loan_history", C},
    {kieliavain("Menu.Tools.FindFreeTape"), "Nauhatilanne", C},
    {kieliavain("Menu.Tools.CompleteFromInternalDB"), "taydenna_tietokanta_paremmin", C},

    {kieliavain("Menu.Print"), "Tulosta", C},
    {kieliavain("Menu.Print.Labels"), "TTarrat", C},
    {kieliavain("Menu.Print.MovieList"), "TulostaLista", C},
    {kieliavain("Menu.Print.PrinterSettings"), "TulostimenAsetukset", C},

    {kieliavain("Main.MiniButton.Auto.Hint"), "auto_icon", H},
    {kieliavain("Main.MiniButton.Cover.Hint"), "kansi_icon", H},
    {kieliavain("Main.MiniButton.Info.Hint"), "info_icon", H},
    {kieliavain("Main.MiniButton.List.Hint"), "lista_icon", H},
    {kieliavain("Main.MiniButton.ListAndInfo.Hint"), "lista_and_info_icon", H},

    {kieliavain("Menu.Help"), "Help", C},
    {kieliavain("Menu.Help.Thanks"), "Kiitokset", C},
    {kieliavain("Menu.Help.ShortCuts"), "Pikanappaimet_menu", C},
    {kieliavain("Menu.Help.DBInfo"), "statistics", C},

    {kieliavain("Menu.IMDB.SearchFromIMDB"), "SearchFromIMDB", C},
    {kieliavain("Menu.IMDB.GoToIMDBPage"), "nayta_imdbsta", C},
    {kieliavain("Menu.IMDB.GetMissingCovers"), "haePuuttuvatKansikuvat", C},
    {kieliavain("Menu.IMDB.GetCover"), "Hae_Kansi", C},
    {kieliavain("Menu.IMBD.SetGetCoverForAllCards"), "ImdbSetAllCards", C},
    {kieliavain("Menu.IMDB.SetGet"), "AsetaHaeKaikille", C},
    {kieliavain("Menu.IMDB.SetDontGet"), "AsetaAlaHae", C},

    {kieliavain("Menu.Tools.Preferences"), "Asetukset", C},
    {kieliavain("Menu.Tools.EmailAuthor"), "LahetaSahkopostiaTekijalle", C},
    {kieliavain("Menu.Tools.EmailDatabase"), "MailaaTietokanta", C},
    {kieliavain("Menu.Tools.GoToHomepage"), "siirry_kotisivuille_menu", C},

    {kieliavain("ViewPopup.ListAndInfo"), "nayta_lista_and_info", C},
    {kieliavain("ViewPopup.List"), "nayta_lista", C},
    {kieliavain("ViewPopup.AdditionalDetails"), "nayta_lisatiedot", C},
    {kieliavain("ViewPopup.Cover"), "nayta_kansi", C},
    {kieliavain("ViewPopup.Automode"), "automode", C},
    {kieliavain("ViewPopup.RemoveCover"), "poista_kansikuva", C},
    {kieliavain("ViewPopup.SaveCover"), "tallenna_kansikuva", C},

    {kieliavain("Main.TextPopup.SortAscending"), "Sort4Nouseva", C},
    {kieliavain("Main.TextPopup.SortDescending"), "Sort4Laskeva", C},

    {kieliavain("DropdownBox.Countries"), "maa_kentta", I},
    {kieliavain("DropdownBox.AudioTracks"), "aani_kentta", I},
    {kieliavain("DropdownBox.Genres"), "luokitus_kentta", I},
    {kieliavain("DropdownBox.Colors"), "vari_kentta", I},
    {kieliavain("DropdownBox.Formats"), "formaatti_kentta", I},
    {kieliavain("DropdownBox.AspectRatio"), "kuvasuhde_kentta", I},
};

} // namespace

// Returns a view of the static layout table, so the span stays valid for the program's whole run
// and callers can't change it. Each entry gives an object name, x, y, width and height, then a
// number that runs 0 to 18 over the editable fields and is -1 for the rest. Entries with an extra
// name, all "extrat_panel", stay within that panel's 329 by 82 size. Some entries share a spot,
// such as Kommentti_Kentta and extrat_panel at 96,280, and cover_image over the two grids at
// 467,216.
std::span<const TKomponentinPaikka> TMain_form::geometria()
{
    // The fixed-size array converts to the span directly, so the span's size is the entry count
    // and no terminator is needed.
    return kGeometria;
}

// Returns a view of the static text table in its written order. A component named in several
// entries gets one text for each target it is listed with.
std::span<const TPaaikkunanTeksti> TMain_form::tekstit()
{
    // As with geometria, the span points into storage that lives as long as the program.
    return kTekstit;
}

