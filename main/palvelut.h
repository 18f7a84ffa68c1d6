#pragma once
// Services of the collection files and the file-type registration that the
// main window's start-up and shut-down call. The collection ones are filled
// in where their service is built; an empty one does nothing. Tests replace
// any of them.
#include <QString>
#include <functional>

struct TOhjelman_palvelut {
    // Reads a collection into korttilista as the open one (no merge).
    std::function<void(const QString &)> lue_tiedosto = lue_qlt;
    // Writes korttilista to a file; update true changes the archive in place.
    std::function<void(const QString &, bool)> tallenna_tiedosto = tallenna_qlt;
    std::function<void()> poista_tilapaiset_kannet;
    std::function<void()> pura_kaikki_kannet;
    // The file type of collections with the desktop, for the current user.
    std::function<void()> rekisteroi_tiedostotyyppi = rekisteroi_qlt;
    std::function<void()> poista_tiedostotyyppi = poista_qlt;

    static void lue_qlt(const QString &fileName);
    static void tallenna_qlt(const QString &fileName, bool update);
    static void rekisteroi_qlt();
    static void poista_qlt();
};

TOhjelman_palvelut &palvelut();
