#include "settings_fixture.h"

#include "core/password_protection.h"
#include "platform/io_error.h"
#include "support/scripted_interaction.h"

#include <QFileInfo>
#include <sys/stat.h>

using namespace qlt::test;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

TEST_F(SettingsTest, PasswordsRoundTripSealedUnderAPrivateKey)
{
    const QString passwords[] = {"secret", "pä§wörd with blanks ", "with=equals;and\"quotes\"", QString::fromUtf8("пароль ✓"),
                                 QString(500, u'x')};
    for (const QString &clear : passwords) {
        const QString sealed = qlt::protectPassword(clear);
        EXPECT_TRUE(qlt::isProtectedPassword(sealed));
        EXPECT_FALSE(sealed.contains(clear));
        EXPECT_NE(qlt::protectPassword(clear), sealed); // a fresh nonce each time
        EXPECT_EQ(qlt::unprotectPassword(sealed), clear);
    }
    EXPECT_EQ(qlt::protectPassword(""), "");

    const QString key = qlt::passwordKeyPath();
    EXPECT_EQ(key, configFolder() + "/quillotheque/password.key");
    EXPECT_EQ(QFileInfo(key).size(), 32);
    EXPECT_EQ(modeOf(key), 0600);
    EXPECT_EQ(modeOf(QFileInfo(key).absolutePath()), 0700);

    // A key that others could read is narrowed again and still opens.
    const QString sealed = qlt::protectPassword("x");
    ASSERT_EQ(::chmod(QFile::encodeName(key).constData(), 0644), 0);
    EXPECT_EQ(qlt::unprotectPassword(sealed), "x");
    EXPECT_EQ(modeOf(key), 0600);
}

TEST_F(SettingsTest, StoredValuesOutsideTheSealedFormAreTakenAsTheyStand)
{
    const QString sealed = qlt::protectPassword("secret");
    QString damaged = sealed;
    const qsizetype inCipher = QStringView(qlt::kProtectedPasswordPrefix).size() + 20; // past the nonce
    damaged[inCipher] = damaged[inCipher] == u'A' ? u'B' : u'A';
    struct Case {
        QString stored, expected;
    } cases[] = {
        {"plain words", "plain words"},
        {"", ""},
        {"enc:aes256gcm", "enc:aes256gcm"},      // no prefix: clear text
        {damaged, ""},                           // sealed but tampered with
        {"enc:aes256gcm:@@@", ""},               // sealed form, not base64
        {"enc:aes256gcm:AAAA", ""},              // too short
    };
    for (const Case &c : cases)
        EXPECT_EQ(qlt::unprotectPassword(c.stored), c.expected) << c.stored.toStdString();

    // Another key (another user, a lost key) opens nothing.
    ASSERT_TRUE(QFile::remove(qlt::passwordKeyPath()));
    EXPECT_EQ(qlt::unprotectPassword(sealed), "");
    qlt::protectPassword("new key");
    EXPECT_EQ(qlt::unprotectPassword(sealed), "");
}

TEST_F(SettingsTest, SettingsFileNeverHoldsAPasswordInTheClear)
{
    ASSERT_TRUE(store->lue_ini());
    store->proxy_password.set("pr0xy secret");
    store->ftp_password_edit.set("ftp:secret");
    store->Kirjoita_ini();
    const QByteArray file = prefs();
    EXPECT_FALSE(file.contains("pr0xy secret"));
    EXPECT_FALSE(file.contains("ftp:secret"));
    EXPECT_TRUE(file.contains("\r\nproxy_password=enc:aes256gcm:"));
    EXPECT_TRUE(file.contains("\r\npassword=enc:aes256gcm:"));

    ASSERT_TRUE(restart().lue_ini());
    EXPECT_EQ(store->proxy_password(), "pr0xy secret");
    EXPECT_EQ(store->ftp_password_edit(), "ftp:secret");
    // Unchanged passwords are not sealed again: saving twice leaves the file as it was.
    EXPECT_EQ(prefs(), file);

    // A password in the clear from an older file loads, and is sealed by the write.
    writePrefs("[FTP]\r\npassword=  old clear  \r\n[Internet]\r\nproxy_password=\r\n");
    ASSERT_TRUE(restart().lue_ini());
    EXPECT_EQ(store->ftp_password_edit(), "old clear");
    EXPECT_EQ(store->proxy_password(), "");
    EXPECT_FALSE(prefs().contains("old clear"));
    EXPECT_TRUE(prefs().contains("\r\nproxy_password=\r\n"));
}

TEST_F(SettingsTest, APasswordThatCannotBeSealedKeepsItsStoredValue)
{
    // No key folder can be made: the config folder is a plain file.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath("file");
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(notAFolder));
    writePrefs("[FTP]\r\npassword=plainftp\r\n[Internet]\r\nproxy_password=plainproxy\r\n");

    // At start-up: one warning, and the clear values stay.
    ASSERT_TRUE(store->lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita));
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Warning);
    EXPECT_TRUE(scripted().shown()[0].text.startsWith("The settings could not be saved"));
    EXPECT_TRUE(prefs().contains("\r\npassword=plainftp\r\n"));
    EXPECT_TRUE(prefs().contains("\r\nproxy_password=plainproxy\r\n"));
    EXPECT_EQ(store->ftp_password_edit(), "plainftp");

    // A changed password is not written in the clear either; the rest is saved.
    store->proxy_password.set("secret");
    store->proxy_port.set("8080");
    EXPECT_THROW(store->Kirjoita_ini(), qlt::IoError);
    EXPECT_TRUE(prefs().contains("\r\nproxy_port=8080\r\n"));
    EXPECT_TRUE(prefs().contains("\r\nproxy_password=plainproxy\r\n"));
    EXPECT_FALSE(prefs().contains("secret"));
}

TEST_F(SettingsTest, APasswordSealedUnderAnotherKeyIsKeptNotErased)
{
    store->ftp_password_edit.set("ftp secret");
    store->Kirjoita_ini();
    const QByteArray written = prefs();
    ASSERT_TRUE(written.contains("\r\npassword=enc:aes256gcm:"));

    // The key is lost: the password reads as empty, and a write keeps the sealed value.
    ASSERT_TRUE(QFile::remove(qlt::passwordKeyPath()));
    store->lue_ini();
    EXPECT_EQ(store->ftp_password_edit(), "");
    store->Kirjoita_ini();
    const auto passwordLine = [](const QByteArray &file) {
        const qsizetype at = file.indexOf("\r\npassword=");
        return file.mid(at, file.indexOf("\r\n", at + 2) - at);
    };
    EXPECT_EQ(passwordLine(prefs()), passwordLine(written));

    // A new password replaces it.
    store->ftp_password_edit.set("new one");
    store->Kirjoita_ini();
    EXPECT_NE(passwordLine(prefs()), passwordLine(written));
    store->lue_ini();
    EXPECT_EQ(store->ftp_password_edit(), "new one");
}
