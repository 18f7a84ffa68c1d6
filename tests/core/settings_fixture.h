/*
 * Gives each settings test its own Tasetukset_store, wired to a RecordingEffects that logs every
 * effect call it gets, and installs a FakePrinter as the program's printer. SetUp points
 * XDG_CONFIG_HOME at a fresh temporary folder, deletes the preferences file under the program home
 * and loads the English language file. TearDown removes the printer, deletes the file again and
 * restores the environment. restart() builds a new store over the same file and clears the log, so
 * a test sees only the effects that come after it.
 */
#pragma once
// A fresh settings store per test, with recorded effects, a stand-in printer,
// the program home's preferences file removed and the user's config folder
// moved to a temporary one.
#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "platform/printer.h"
#include "platform/program_home.h"
#include "support/fake_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qlt::test {

// Sets an environment variable for its lifetime.
class ScopedEnv {
public:
    // The old state is read before qputenv overwrites it, so the destructor can tell a variable
    // that was unset from one that was set to an empty value.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copies are deleted because two objects restoring the same variable would undo each other.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Each call with an effect is logged as its name plus any argument, so a test can compare the
// exact order of effects. The query methods return the public fields.
class RecordingEffects final : public AsetusVaikutukset {
public:
    std::vector<QString> log;
    bool visible = false;
    QString firstColour = QStringLiteral("Kyllä");
    // Runs inside nayta_asetukset after the call is logged, so a test can act while the settings
    // window counts as shown; when empty, nothing runs.
    std::function<void()> whileSettingsShown;

    bool paaikkuna_nakyvissa() override { return visible; }
    void lataa_ulkoasu() override { log.push_back(QStringLiteral("lataa_ulkoasu")); }
    void piirra_paaikkuna() override { log.push_back(QStringLiteral("piirra_paaikkuna")); }
    void updatefields() override { log.push_back(QStringLiteral("updatefields")); }
    void pura_kaikki_kannet() override { log.push_back(QStringLiteral("pura_kaikki_kannet")); }
    void aseta_nakyma(int mode) override { log.push_back(QStringLiteral("aseta_nakyma ") + QString::number(mode)); }
    QString vari_oletus() override { return firstColour; }
    void lataa_kieli(const QString &path) override
    {
        // Logs the path relative to the program home, so expected logs do not depend on where that
        // home is: "<home>/data/lang/English.lang" logs as "lataa_kieli data/lang/English.lang".
        log.push_back(QStringLiteral("lataa_kieli ") + QDir(qlt::programHome()).relativeFilePath(path));
    }
    void paivita_ikkunat() override { log.push_back(QStringLiteral("paivita_ikkunat")); }
    void nayta_asetukset(int sivu) override
    {
        log.push_back(QStringLiteral("nayta_asetukset ") + QString::number(sivu));
        if (whileSettingsShown)
            whileSettingsShown();
    }
    void lopeta_ohjelma() override { log.push_back(QStringLiteral("lopeta_ohjelma")); }
};

using qlt::test::FakePrinter;

inline const QString kPrefs = QStringLiteral("data/preferences.ini");

// The text of a test written in UTF-8 as the Windows-1252 bytes of the file.
inline QByteArray ansi(const QString &text)
{
    QByteArray out = text.toLatin1();
    return out;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        // The variable is set before the store is made, so the store sees the temporary folder.
        m_env = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QFile::remove(homeFile(kPrefs));
        qlt::setPrinter(&printer);
        store = std::make_unique<Tasetukset_store>();
        store->aseta_vaikutukset(&effects);
        kieli.nollaa();
        kieli.lataa(homeFile(QStringLiteral("data/lang/English.lang")));
    }
    void TearDown() override
    {
        qlt::setPrinter(nullptr);
        // Owner read and write are given back first, so a test that left the file read-only cannot
        // stop its removal.
        QFile::setPermissions(homeFile(kPrefs), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(homeFile(kPrefs));
        // Reset last, after the file work, which restores XDG_CONFIG_HOME or unsets it.
        m_env.reset();
    }

    // A new store over the same file, as after a restart.
    Tasetukset_store &restart()
    {
        // Replacing the pointer destroys the old store, and the new one needs the effects attached
        // again.
        store = std::make_unique<Tasetukset_store>();
        store->aseta_vaikutukset(&effects);
        effects.log.clear();
        return *store;
    }

    void writePrefs(const QString &text) { writeHomeFile(kPrefs, ansi(text)); }
    QByteArray prefs() const { return readHomeFile(kPrefs); }
    QString configFolder() const { return m_config.path(); }

    RecordingEffects effects;
    FakePrinter printer;
    std::unique_ptr<Tasetukset_store> store;

private:
    QTemporaryDir m_config;
    std::unique_ptr<ScopedEnv> m_env;
};

} // namespace qlt::test
