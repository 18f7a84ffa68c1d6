#pragma once
// The sort window and the program's one sort service: korttilista ordered by
// one of fifteen card fields, ascending or descending. The comparisons are
// pure functions over cards; the window only picks the key and direction.
#include "core/database_code.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QLabel;
class QListWidget;
class QTimer;
class TVelaButton;

// ---------------------------------------------------------------- the rules

// Number of sort keys and the language keys of their labels, in key order.
inline constexpr int kLajitteluavaimia = 15;
const std::array<const char *, kLajitteluavaimia> &lajitteluavainten_tekstit();
// The label of a key as the lists show it: line breaks become blanks and
// every ":" is removed.
QString lajitteluavaimen_nimi(int avain);

// Runtime in whole minutes ("1h 30min" -> 90, "95 min" -> 95, "" -> 0).
int kesto2int(const QString &kesto);
// The text of a tape ID before its first digit ("" when it holds no digit).
QString kirjainosa(const QString &id);
// The number that starts at the first digit of a tape ID (0 when none).
int numero_osa(const QString &id);

// What one card is compared by under one key, computed once per card.
struct TLajitteluavain {
    QByteArray teksti;     // text keys: Windows-1252 bytes; tape ID: the whole ID
    int luku = 0;          // number keys; tape ID: its integer reading
    // Tape ID only.
    bool tyhja = false;
    bool numeerinen = false;
    int sijainti = 0;
    QByteArray kirjaimet;
    int numero = 0;
    QByteArray nimi;
};
TLajitteluavain lajitteluavain(int avain, const TKortti &kortti);
int vertaa_avaimia(int avain, const TLajitteluavain &a, const TLajitteluavain &b);

// One comparison per key: negative, 0 or positive.
int vertaa_nimi(const TKortti &a, const TKortti &b);
int vertaa_kasetilla(const TKortti &a, const TKortti &b);
int vertaa_luokitus(const TKortti &a, const TKortti &b);
int vertaa_kesto(const TKortti &a, const TKortti &b);
int vertaa_paanayttelijat(const TKortti &a, const TKortti &b);
int vertaa_ohjaaja(const TKortti &a, const TKortti &b);
int vertaa_maa(const TKortti &a, const TKortti &b);
int vertaa_sijainti(const TKortti &a, const TKortti &b);
int vertaa_lainassa(const TKortti &a, const TKortti &b);
int vertaa_formaatti(const TKortti &a, const TKortti &b);
int vertaa_vuosi(const TKortti &a, const TKortti &b);
int vertaa_varit(const TKortti &a, const TKortti &b);
int vertaa_lisatieto(const TKortti &a, const TKortti &b);
int vertaa_aani(const TKortti &a, const TKortti &b);
int vertaa_arvosana(const TKortti &a, const TKortti &b);

// Reverses the whole list (item 0 included).
void kaanna_lista(TOmaList &list);
// Puts the dummy card (known by identity) back into slot 0; the other cards
// keep their order.
void korjaa_nollakortti(TOmaList &list, const TKortti *nollakortti);
// The sort itself: the whole list by the key (none for -1), reversed when
// laskeva, then the dummy card back in slot 0. Cards with equal keys come out
// in the order the list's quicksort leaves them.
void jarjesta_lista(TOmaList &list, int avain, bool laskeva);
// The order jarjesta_lista would leave the cards in, as their present
// indices (0 first); the list itself is not changed.
std::vector<size_t> lajiteltu_jarjestys(const TOmaList &list, int avain, bool laskeva);

// ---------------------------------------------------------------- the window

class TSort_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 348;
    static constexpr int kKorkeus = 288;

    explicit TSort_Form(QWidget *parent = nullptr);
    ~TSort_Form() override;

    // Sorts korttilista by the key selected in Jarjesta_Listbox in the
    // direction of sort_by, marks the collection modified, keeps the shown
    // card shown and refreshes the card list window.
    void jarjesta();
    // Selects a key (0..14, -1 for none) and a direction, then sorts.
    void jarjesta(int avain, bool laskeva);
    // The direction jarjesta sorts in.
    bool laskeva() const;

    void lataa_kielitiedot();
    void lisaa_kentta(const QString &nimi);

    // Skin: the two buttons' image files, lit amount and fading; text colours.
    void aseta_napit(const QString &sort_kuva, const QString &peruuta_kuva, int hilight, bool fade);
    void aseta_tekstivarit(const QColor &normaali, const QColor &korostettu);

    QLabel *valitse_kentta_panel = nullptr;
    QLabel *valitse_suunta_panel = nullptr;
    QListWidget *Jarjesta_Listbox = nullptr;
    QListWidget *sort_by = nullptr;
    TVelaButton *Jarjesta_button = nullptr;
    TVelaButton *peruuta_button = nullptr;
    QTimer *Timer1 = nullptr;

    void Timer1Timer();
    void Jarjesta_buttonClick();
    void peruuta_buttonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Enter sorts wherever it is pressed but on the focused Cancel button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void aseta_paneelin_vari(const QColor &vari);
    // A field is chosen while the heading blinks: the Sort button is ready.
    void kentta_valittu();
    QColor m_normaali{0x2E, 0x3A, 0x46};
    QColor m_korostettu{0x2A, 0x6A, 0x9C};
    bool m_korostus = false;
};

extern TSort_Form *Sort_Form;
