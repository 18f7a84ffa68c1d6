#pragma once
// Qt's own texts (standard buttons, file and print dialogs) and the titles of
// the message boxes in the interface language.
#include <QString>

namespace qlt {

// The code of Qt's translation files for a language file's name: "fi" for
// Suomi; empty for English and for a language Qt is not known to translate.
QString qtKielikoodi(const QString &kielen_nimi);

// Puts Qt's translation of that language in place of the one before, from
// "qtbase_<code>.qm" in the folder (Qt's own translations when empty). English
// or a missing file leaves Qt's English texts. The message boxes' titles come
// from the loaded language texts from the first call on.
void asenna_qt_kaannos(const QString &kielen_nimi, const QString &kansio = QString());

} // namespace qlt
