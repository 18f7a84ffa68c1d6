/*
 * Keeps two translators installed in the Qt application. One is a fixed translator that answers
 * the four message-box titles of the "Interaction" context from the loaded language texts. The
 * other is a qtbase translation chosen by the language's name. The title translator is created
 * once and reinstalled on each call, while the qtbase one is dropped and, when its file loads,
 * replaced.
 */
#include "core/qt_kaannos.h"

#include "core/lang_code.h"
#include "platform/ansi_case.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace qlt {
namespace {

// The message boxes of the interaction service ask for their titles in the
// "Interaction" context; the language file answers them.
class OtsikkoKaantaja final : public QTranslator {
public:
    // An empty answer tells Qt that there is no translation, so other contexts and titles keep
    // their source text. A missing or empty key, looked up with loyda, also gives an empty answer,
    // with no error box.
    QString translate(const char *context, const char *sourceText, const char * /*disambiguation*/,
                      int /*n*/) const override
    {
        static const struct {
            const char *lahde;
            const char *avain;
        } otsikot[] = {
            {"Warning", kieliavain("MessageBox.Warning")},
            {"Error", kieliavain("MessageBox.Error")},
            {"Information", kieliavain("MessageBox.Information")},
            {"Confirm", kieliavain("MessageBox.Confirm")},
        };
        if (qstrcmp(context, "Interaction") != 0)
            return {};
        for (const auto &o : otsikot) {
            if (qstrcmp(sourceText, o.lahde) == 0)
                return kieli.loyda(QString::fromLatin1(o.avain)).value_or(QString());
        }
        return {};
    }
    // It loads no .qm file, so it reports itself as non-empty.
    bool isEmpty() const override { return false; }
};

std::unique_ptr<QTranslator> g_qt;
std::unique_ptr<OtsikkoKaantaja> g_otsikot;

} // namespace

QString qtKielikoodi(const QString &kielen_nimi)
{
    static const struct {
        const char *nimi;
        const char *koodi;
    } kielet[] = {
        {"Suomi", "fi"},
    };
    for (const auto &k : kielet) {
        // The name is trimmed and compared without regard to case; only "Suomi" has a code.
        if (ansiSameText(kielen_nimi.trimmed(), QString::fromLatin1(k.nimi)))
            return QString::fromLatin1(k.koodi);
    }
    return {};
}

void asenna_qt_kaannos(const QString &kielen_nimi, const QString &kansio)
{
    if (!QCoreApplication::instance())
        return;
    if (!g_otsikot)
        g_otsikot = std::make_unique<OtsikkoKaantaja>();
    // Removing first keeps repeated calls from installing it twice. Qt searches the translator
    // installed last first.
    QCoreApplication::removeTranslator(g_otsikot.get());
    QCoreApplication::installTranslator(g_otsikot.get());
    if (g_qt) {
        QCoreApplication::removeTranslator(g_qt.get());
        g_qt.reset();
    }
    const QString koodi = qtKielikoodi(kielen_nimi);
    if (koodi.isEmpty())
        return;
    auto kaannos = std::make_unique<QTranslator>();
    const QString mista = kansio.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : kansio;
    // When the file does not load, the new translator is freed and none is left in place, so Qt's
    // English texts show.
    if (!kaannos->load(QStringLiteral("qtbase_") + koodi, mista))
        return;
    QCoreApplication::installTranslator(kaannos.get());
    // Qt does not take ownership of an installed translator, so it is kept alive here.
    g_qt = std::move(kaannos);
}

} // namespace qlt
