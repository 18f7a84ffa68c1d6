#pragma once
// The collection files and the file-type registration as the main window's
// start-up and shut-down call them: the program's own routines unless a test
// puts others in their place; an empty one does nothing.
#include <QString>
#include <functional>

struct TOhjelman_palvelut {
    // Reads a collection into korttilista as the open one (no merge).
    std::function<void(const QString &)> lue_tiedosto = lue_kokoelma;
    // Writes korttilista to a file; update true changes the archive in place.
    std::function<void(const QString &, bool)> tallenna_tiedosto = tallenna_kokoelma;
    std::function<void()> poista_tilapaiset_kannet = poista_kannet;
    // Extracts every missing cover with the busy window shown.
    std::function<void()> pura_kaikki_kannet = pura_kannet;
    // The file type of collections with the desktop, for the current user.
    std::function<void()> rekisteroi_tiedostotyyppi = rekisteroi_qlt;
    std::function<void()> poista_tiedostotyyppi = poista_qlt;

    static void lue_kokoelma(const QString &fileName);
    static void tallenna_kokoelma(const QString &fileName, bool update);
    static void poista_kannet();
    static void pura_kannet();
    static void rekisteroi_qlt();
    static void poista_qlt();
};

TOhjelman_palvelut &palvelut();
