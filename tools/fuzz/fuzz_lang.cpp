// Language files come from outside the program: loading and looking up must
// never crash, whatever the bytes.
#include "core/lang_code.h"
#include "platform/interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

class SilentUi final : public qlt::Interaction {
public:
    int messageDlg(const QString &, qlt::MsgType, qlt::Buttons) override { return qlt::mrOk; }
    void showMessage(const QString &) override {}
    std::optional<QString> openFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return qlt::mrCancel; }
    void beep() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SilentUi ui;
    static QTemporaryDir dir;
    qlt::setUi(&ui);
    const QString path = dir.path() + QStringLiteral("/fuzz.lang");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Tlang lang;
    try {
        lang.lataa(path);
    } catch (...) {
    }
    lang.silmukka_tarkistus = true;
    lang.lisaa_muuttuja(QStringLiteral("%fname%"), QStringLiteral("x"));
    for (const QString &line : lang.ladatut_rivit()) {
        const qsizetype eq = line.indexOf(u'=');
        lang.hae_muuttujin(eq > 0 ? line.left(eq) : line);
    }
    lang.hae(QStringLiteral("Main.MovieName"));
    return 0;
}
