#pragma once
// User texts by key from the language files in "data\lang\".
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

class Tlang {
public:
    // The longest text a look-up gives, before and after its placeholders are
    // replaced: more than any window shows. A longer value is cut when loaded.
    static constexpr qsizetype kPisinTeksti = 65535;

    // The windows that are re-texted after every settings read, in that order.
    enum Ikkuna { Main = 0, Lista = 1, Asetukset = 2, Sort = 3, Etsi = 4 };

    // Appends the kept lines of a language file. Throws qlt::IoError when the
    // file cannot be read; lines read before the error stay loaded.
    void lataa(const QString &fileName);
    // The stored text of a key; "<Missing key>" or "<Invalid key>" with an error box.
    QString hae(const QString &key);
    // The stored text of a key, or nothing when no line holds the key or its
    // value is empty; shows no box.
    std::optional<QString> loyda(const QString &key) const;
    // As hae, with every placeholder of the table replaced, ignoring case, in
    // the order they were added; the result is cut at kPisinTeksti.
    QString hae_muuttujin(const QString &key);
    void lisaa_muuttuja(const QString &name, const QString &value);
    void tyhjenna_muuttujat();
    // Runs the re-texting routines of the registered windows in window order.
    void paivita_ikkunat();

    // A window registers its re-texting routine when it is built and removes it when destroyed.
    void rekisteroi_ikkuna(Ikkuna window, std::function<void()> retext);
    void poista_ikkuna(Ikkuna window);

    static bool on_avain(const QString &line, const QString &key);
    QString arvo(const QString &line) const;
    void tarkista_silmukka(const QString &key);

    // Switches the loop warning on; off after construction.
    bool silmukka_tarkistus = false;

    const QStringList &ladatut_rivit() const { return m_lines; }
    // Forgets every loaded line and placeholder (for a fresh start in tests).
    void nollaa();

private:
    qsizetype etsi(const QString &key) const;

    QString m_lastKey;
    int m_repeat = 0;
    QStringList m_lines;
    QHash<QString, qsizetype> m_index; // lower-cased key -> first line holding it
    QStringList m_names;
    QStringList m_values;
    std::map<Ikkuna, std::function<void()>> m_windows;
};

extern Tlang kieli;

// Marks a language key literal that is looked up later (in tables of texts),
// so that the key check of the tests finds it.
constexpr const char *kieliavain(const char *key) { return key; }
