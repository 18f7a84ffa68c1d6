#pragma once
// Services of the settings store, the collection files and the file-type
// registration that the main window's start-up, shut-down and skin loader
// call. Each one is filled in where its service is built; an empty one does
// nothing.
#include <QString>
#include <functional>

struct TOhjelman_palvelut {
    std::function<void()> lue_ini;
    std::function<void()> Kirjoita_ini;
    std::function<void()> resetoi_asetukset;
    // Reads a collection into korttilista as the open one (no merge).
    std::function<void(const QString &)> lue_tiedosto;
    // Writes korttilista to a file; update true changes the archive in place.
    std::function<void(const QString &, bool)> tallenna_tiedosto;
    std::function<void()> poista_tilapaiset_kannet;
    std::function<void()> rekisteroi_tiedostotyyppi;
    std::function<void()> poista_tiedostotyyppi;
};

TOhjelman_palvelut &palvelut();
