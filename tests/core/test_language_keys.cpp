// Every key literal the sources look up must exist in every shipped language file.
#include "core/lang_code.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace {

// Collects each string literal passed first to hae, hae_muuttujin or kieliavain, optionally inside
// QStringLiteral and with a u prefix; a literal holding a quote or backslash, or a key built at
// run time, is not found.
std::set<QString> keyLiteralsInSources()
{
    static const QRegularExpression re(
        QStringLiteral(R"re(\b(?:hae|hae_muuttujin|kieliavain)\s*\(\s*(?:QStringLiteral\s*\(\s*)?u?"([^"\\]+)")re"));
    std::set<QString> keys;
    // Only these source folders are searched, with their subfolders.
    for (const char *dir : {"platform", "core", "main", "lending", "tapes", "internet", "app"}) {
        QDirIterator it(QStringLiteral(QLT_SOURCE_DIR "/") + dir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = re.globalMatch(text); m.hasNext();)
                keys.insert(m.next().captured(1));
        }
    }
    return keys;
}

} // namespace

TEST(LanguageFiles, HoldEveryKeyTheSourcesUse)
{
    const auto keys = keyLiteralsInSources();
    for (const char *language : {"English", "Suomi"}) {
        Tlang lang;
        lang.lataa(QStringLiteral(QLT_SOURCE_DIR "/data/home/data/lang/") + language + ".lang");
        QStringList lines = lang.ladatut_rivit();
        for (const QString &key : keys) {
            // Each key is matched against the raw loaded lines with Tlang::on_avain, for both
            // shipped languages.
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return Tlang::on_avain(l, key); });
            EXPECT_TRUE(found) << language << " lacks " << key.toStdString();
        }
    }
}
