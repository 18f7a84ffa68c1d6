#pragma once
// The program's main block: start-up in its fixed order, the windows that
// live for the whole run, and the shut-down.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TMain_form;
class TLista_Form;
class TDebug_Form;
class TSort_Form;
class Tetsi_form;
class Tvalitse_oikea_form;
class Tasetukset_form;
class TPaaikkunan_vaikutukset;
namespace qlt {
class SingleInstance;
class SessionEndSignals;
}

class TOhjelma {
public:
    // lockFolder: where the single-instance lock lives; empty for the user's runtime folder.
    explicit TOhjelma(const QString &lockFolder = {});
    ~TOhjelma();
    TOhjelma(const TOhjelma &) = delete;
    TOhjelma &operator=(const TOhjelma &) = delete;

    // Runs the start-up up to the message loop with the program's arguments
    // (without the program name). Returns -1 when the message loop should
    // run, else the exit code to end with.
    int kaynnista(const QStringList &args);

    TMain_form *main() const { return m_main.get(); }

private:
    int kaynnista_suojattuna(const QStringList &args);
    // The welcome dialog; false when the program cannot go on.
    bool ensimmainen_kaynnistys();
    void kytke_ikkunat();
    void kuuntele_istunnon_loppua();

    std::unique_ptr<qlt::SingleInstance> m_lukko;
    std::unique_ptr<qlt::SessionEndSignals> m_istunnon_loppu;
    QMetaObject::Connection m_istunnonhallinta;
    std::unique_ptr<TPaaikkunan_vaikutukset> m_vaikutukset;
    QString m_lukkokansio;
    // The windows of the whole run, destroyed in reverse order of creation.
    std::unique_ptr<TMain_form> m_main;
    std::unique_ptr<TLista_Form> m_lista;
    std::unique_ptr<TDebug_Form> m_debug;
    std::unique_ptr<TSort_Form> m_sort;
    std::unique_ptr<Tetsi_form> m_etsi;
    std::unique_ptr<Tvalitse_oikea_form> m_valitse;
    std::unique_ptr<Tasetukset_form> m_asetukset;
};

// The whole program: initialise, start up, run the message loop.
int paaohjelma(int argc, char *argv[]);
