// Menus and outside services of the main window: the commands that open the
// lending, tape, label and Internet windows, the help documents and web pages,
// the IMDb menu, and the feedback and collection e-mails.
#include "main/main_form_code.h"

#include "core/lang_code.h"
#include "platform/interaction.h"
#include "platform/opener.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"

#include <QFileInfo>
#include <QUrl>

namespace {

bool on_verkko_osoite(const QString &osoite)
{
    return osoite.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || osoite.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Hands an address or a file of the program folder to the desktop.
bool avaa(const QString &osoite)
{
    if (on_verkko_osoite(osoite)) {
        const QUrl url(osoite, QUrl::TolerantMode);
        return url.isValid() && !url.host().isEmpty() && qlt::opener().open(url);
    }
    const std::optional<QString> polku = qlt::resolveStoredPath(qlt::programHome(), osoite);
    if (osoite.isEmpty() || !polku || !QFileInfo(*polku).isFile())
        return false;
    return qlt::opener().open(QUrl::fromLocalFile(*polku));
}

} // namespace

bool avaa_url(const QString &osoite)
{
    if (avaa(osoite))
        return true;
    qlt::errorBox(kieli.hae(QStringLiteral("Error.HTMLStartFailed")));
    return false;
}
