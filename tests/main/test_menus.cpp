// Menus of the main window that reach other windows and outside services.
#include "main_form_fixture.h"

#include "support/recording_opener.h"
#include "support/test_home.h"

#include <QFile>

using namespace qlt::test;

namespace {

QString englanniksi(const char *avain)
{
    return kieli.hae(QLatin1String(avain));
}

} // namespace

TEST_F(MainFormTest, AvaaUrlOpensWebAddressesAndFilesOfTheProgramFolder)
{
    writeHomeFile(QStringLiteral("Ohje.html"), "<html></html>");
    const QString koti = home();
    struct Case {
        QString osoite;
        bool opens;     // the opener is called
        QString url;    // what it gets
    } cases[] = {
        {"http://www.example.invalid/a b?x=ä", true, "http://www.example.invalid/a%20b?x=%C3%A4"},
        {"HTTPS://127.0.0.1:8080/", true, "https://127.0.0.1:8080/"},
        {"ohje.html", true, "file://" + koti + "/Ohje.html"}, // letter case ignored, as the desktop would
        {"missing.html", false, {}},
        {"..\\outside.html", false, {}},
        {"/etc/hostname", false, {}},
        {"", false, {}},
        {"http://", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.osoite.toStdString());
        scripted().reset();
        recordingOpener().opened.clear();
        EXPECT_EQ(avaa_url(c.osoite), c.opens);
        if (c.opens) {
            ASSERT_EQ(recordingOpener().opened.size(), 1);
            EXPECT_EQ(recordingOpener().opened[0].toString(QUrl::FullyEncoded), c.url);
            EXPECT_TRUE(scripted().shown().empty());
        } else {
            EXPECT_TRUE(recordingOpener().opened.isEmpty());
            ASSERT_EQ(scripted().shown().size(), 1u);
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
            EXPECT_EQ(scripted().shown()[0].text, englanniksi("Error.HTMLStartFailed"));
        }
    }
    QFile::remove(homeFile(QStringLiteral("Ohje.html")));
}

TEST_F(MainFormTest, AvaaUrlReportsAnOpenerThatFails)
{
    recordingOpener().result = false;
    EXPECT_FALSE(avaa_url(QStringLiteral("http://www.example.invalid/")));
    EXPECT_EQ(recordingOpener().opened.size(), 1);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text, englanniksi("Error.HTMLStartFailed"));
}
