#pragma once
// Skin folders under "skins/": their "skin.ini", the plain names it may use,
// and the byte rules of brightening and dimming pictures.
#include "core/ini_file.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// A "skin.ini", read by the profile rules of the settings file.
class TSkinIni {
public:
    bool lataa(const QString &path);
    QString lue(const QString &section, const QString &key, const QString &oletus = {}) const;
    // Decimal, or hexadecimal after "$"; the default when missing or not a number.
    int lue_luku(const QString &section, const QString &key, int oletus) const;
    // An integer: 0 is false, anything else true.
    bool lue_totuus(const QString &section, const QString &key, bool oletus) const;
    // A colour stored as 0x00BBGGRR.
    QColor lue_vari(const QString &section, const QString &key, quint32 oletus) const;

private:
    TIniFile m_ini;
};

// The colour value of a QColor as the skin stores it (0x00BBGGRR).
quint32 tcolor(const QColor &colour);
QColor tcolor_vari(quint32 value);

// A plain file or folder name: not empty, no separator, drive or "..".
bool on_pelkka_nimi(QStringView name);
// The path of "skins/<skin>/<file>" below the program folder, letter case
// ignored as Windows does; empty when either name is not a plain name.
QString skin_polku(const QString &skin, const QString &file);
// Skin folders whose [Provides] entry for "Windows" or "Buttons" is exactly "YES".
QStringList tarjotut_skinit(const QString &mita);

// Every colour byte b with b != 0 and b + amount < 255 becomes b + amount.
void kirkasta_bitmap(QImage &image, int amount);
// Every colour byte above amount is lowered by amount; the others stay.
void himmenna_bitmap(QImage &image, int amount);
