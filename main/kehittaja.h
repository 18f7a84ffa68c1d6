#pragma once
// The developer menu's work on the open collection: cleaning and merging
// duplicate cards, importing a plain-text TV listing, converting old names
// and renumbering tapes. The rules are functions over a card list; the menu
// handlers of the main window call them on korttilista.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDebug_Form;
class TKortti;
class TOmaList;

// The debug window among the top-level windows; null when none was made.
TDebug_Form *debug_ikkuna();

// Cleans every real card: "-" values emptied, "USA" to "Usa", tape ID and
// position emptied, the audio track guessed from the year. Returns whether
// a stored value changed.
bool siivoa_kortit(TOmaList &lista);
// Merges card a into card b (longer texts win, the script field and the
// cover fill gaps) and deletes card a of korttilista.
void yhdista_kaksoiskortti(int a, int b);
// Merges every pair of cards of korttilista with the same name and format.
// Returns the number of merges.
int yhdista_kaksoiskortit();

// The text without its "(K)" tag and the character after it; with several
// tags only the last one is removed.
QString poista_k_merkki(const QString &s);
// The cards of a TV listing, one record per movie, records divided by empty
// lines. Lines past the end read as empty. Names of cards whose cast line was
// too long come back in epailyttavat.
std::vector<std::unique_ptr<TKortti>> lue_tv_listaus(const QStringList &rivit, QStringList *epailyttavat = nullptr);

// Splits the original title off every name, the dummy card included.
// Returns whether a stored value changed.
bool konvertoi_nimet(TOmaList &lista);
// Numbers the tapes 1, 2, 3 ... in list order, passing over cards whose
// format or tape ID contains one of the comma-text words (an empty text
// passes over none). Returns whether a stored value changed.
bool numeroi_kasetit(TOmaList &lista, const QString &sanat);
