#pragma once
// Collection files: the reader and the writer of ".qlt" files, and the
// routines around them (the plain-text movie list, the oldest card format,
// cover extraction and re-compression, the shared movie database).
// Everything works in the program folder, which is the current directory.
#include "core/database_code.h"

#include <QString>
#include <functional>

class TZLBArchive;

// What these routines need from windows that live outside the core. Every
// member does nothing until a window fills it in.
struct TTiedostoHookit {
    // The busy window: shown, given a text (empty hides it), closed.
    std::function<void()> nayta_progress;
    std::function<void(const QString &)> progress_teksti;
    std::function<void()> sulje_progress;
    // Lets the busy window repaint during long work (no user input).
    std::function<void()> kasittele_viestit;
    // Rebuilds the card list window when it is visible.
    std::function<void()> tee_lista;
    // Redisplays the current card when the main window is visible.
    std::function<void()> updatefields;
    // Loan window's check of overdue loans.
    std::function<void()> tarkista_myohastymiset;
    // Sorts korttilista by the sort window's key with that index.
    std::function<void(int avain)> jarjesta;
    // Removes the cards without a name (and their cover files) from korttilista.
    std::function<void()> poista_nimettomat;
    // The main window's caption.
    std::function<QString()> hae_otsikko;
    std::function<void(const QString &)> aseta_otsikko;
    // The main window's handlers of the archive component.
    std::function<void(const QString &msg, int percentage)> ZipProgress;
    std::function<void(const QString &filename)> ZipFileExtracted;
    // One line of the plain-text movie list for card number kortti; without
    // it the line is the card's name.
    std::function<QString(int kortti)> listarivi;
    // Free bytes on the disk of the program folder (negative: unknown);
    // unset, the disk itself is asked.
    std::function<qint64()> vapaa_tila;
};

TTiedostoHookit &tiedostohookit();

// The program's archive component: maximum compression, paths saved and
// restored, existing files kept on extraction.
TZLBArchive &Zip();
// Gives Zip the main window's progress and extraction handlers from the hooks.
void kiinnita_zip_kasittelijat();

// File names in the program folder.
inline constexpr char16_t kAvattu[] = u"avattu.$$$";
inline constexpr char16_t kResume[] = u"resume.qlt";
// Written beside the working text at the session's end: the collection file
// whose covers the recovered text takes.
inline constexpr char16_t kKansilahde[] = u"kansilahde.$$$";
inline constexpr char16_t kTilapaisetKannet[] = u"data\\temp\\";

// The longest value the reader takes back whole; a longer line is cut to it.
// No field can usefully hold more (a plot of some thirty pages), and one much
// longer stalls the windows that show it.
inline constexpr qsizetype kPisinArvo = 65535;

// The reader. fname may be relative to the program folder.
void lue_tiedosto(const QString &fname, bool yhdista, bool sisainen, TOmaList &list);
// Reads a collection into list without any message, working file or cover,
// and writes nothing: the check of a file before it takes a collection's
// place. False when it is not one: a damaged or refused archive, one that
// holds files besides its text and covers, no header, unreadable.
bool lue_kokoelma_hiljaa(const QString &fname, TOmaList &list);
// True unless the file is plain collection text (under 50 bytes or starting
// with "Hae Quillo"). Throws qlt::IoError when the file cannot be opened.
bool on_arkisto(const QString &fname);
// The text after the first "=" of a line.
QString eroita_arvo(const QString &jono);

// The writer; paivitys = update the existing archive in place.
void tallenna_tiedosto(const QString &fname, TOmaList &list, bool paivitys);
// The collection text of a list (header and card blocks, Windows-1252, CR LF).
QByteArray kokoelman_teksti(const TOmaList &list);
// The bytes of a card's block in that text, counted without writing them.
qint64 kirjoitetun_kortin_koko(const TKortti &k);

// Keeps the collection text of list as the working file, which the next read
// offers to recover as after a crash; false when it could not be written.
bool kirjoita_palautustiedosto(const TOmaList &list);
// Discards that working file.
void poista_palautustiedosto();

// True for a plain file, not a link, that the open collection may change or
// delete: an extracted cover in data\temp, or a file in data\kannet or
// gfx\kannet that this collection extracted or made since it was opened, or
// that holds exactly the cover of its name in the collection's own file.
// A cover path read from a file may name anything else.
bool on_kansikansiossa(const QString &polku);
// Removes from data\kannet and gfx\kannet the covers extracted while the
// open collection was open that its file still holds, and starts the count
// of what the next collection makes. Run when a collection is closed or
// another takes its place (poista_tilapaiset_kannet runs it).
void siivoa_puretut_kannet();
// A new cover file name of eight digits 1 to 8 that no cover path of
// korttilista contains; empty when none is left.
QString uusi_kansi_nimi();

// Side operations.
void kirjoita_lista_tiedostoon(const QString &fname);
void lue_tietueet(const QString &fname);
void korjaa_0D0D0A(const QString &fname);
void pura_kaikki_kannet(bool nayta_progress);
// True when opening the collection extracted only some of its covers, even
// with avaa_kannet_heti: the others wait in its file until a card needs one.
bool kansia_tiedostossa();
void kannet2jpg(int laatu, bool puolita);
void poista_tilapaiset_kannet();
void lue_sisainen_tietokanta();
qint64 tiedoston_koko(const QString &fname);
double mkStr2Float(const QString &str1);
QString ennen_kappalemerkkia(const QString &s);
QString kappalemerkin_jalkeen(const QString &s);

