// The busy window: its picture and text, and the input it takes away from
// the main and card list windows for as long as it exists.
#include "main/progress_form_code.h"

#include "core/tiedostonkasittely.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

using qlt::test::scripted;

namespace {

class BusyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        paa.show();
        Tprogress_form::main_form() = &paa;
        Tprogress_form::lista_form() = &lista;
        tiedostohookit() = {};
    }
    void TearDown() override
    {
        Tprogress_form::main_form() = nullptr;
        Tprogress_form::lista_form() = nullptr;
        tiedostohookit() = {};
    }

    QWidget paa;
    QWidget lista;
};

} // namespace

TEST_F(BusyWindow, ShowsTheAnimationAndItsText)
{
    Tprogress_form ikkuna;
    ikkuna.show();
    EXPECT_TRUE(ikkuna.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(ikkuna.working_image->movie(), nullptr);
    EXPECT_GT(ikkuna.working_image->movie()->frameCount(), 1);
    EXPECT_EQ(ikkuna.working_image->movie()->state(), QMovie::Running);
    EXPECT_EQ(ikkuna.size(), ikkuna.working_image->movie()->currentImage().size());
    EXPECT_EQ(ikkuna.Teksti_label->geometry().top(), Tprogress_form::kLabelTop);
    EXPECT_EQ(ikkuna.Teksti_label->width(), ikkuna.width());
    EXPECT_FALSE(ikkuna.Teksti_label->isVisible());
    EXPECT_EQ(ikkuna.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(ikkuna.palette().color(QPalette::Window), QColor(Qt::white));
    const QPoint keski = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((ikkuna.frameGeometry().center() - keski).manhattanLength(), 2) << "centred on the screen";

    ikkuna.aseta_teksti(QStringLiteral("Tallennetaan"));
    EXPECT_TRUE(ikkuna.Teksti_label->isVisible());
    EXPECT_EQ(ikkuna.Teksti_label->text(), "Tallennetaan");
    ikkuna.aseta_teksti(QString());
    EXPECT_FALSE(ikkuna.Teksti_label->isVisible());
    ikkuna.aseta_teksti(QStringLiteral("Taas"));
    EXPECT_TRUE(ikkuna.Teksti_label->isVisible());
    EXPECT_EQ(ikkuna.Teksti_label->text(), "Taas");
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(BusyWindow, TakesInputAwayAndGivesBackThePreviousStates)
{
    const struct {
        const char *nimi;
        bool paaEnabled;
        bool listaNakyy;
        bool listaEnabled;
    } cases[] = {
        {"both enabled, list shown", true, true, true},
        {"main window behind a modal window", false, true, true},
        {"list hidden and disabled", true, false, false},
        {"list hidden and enabled", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        paa.setEnabled(c.paaEnabled);
        lista.setVisible(c.listaNakyy);
        lista.setEnabled(c.listaEnabled);
        {
            Tprogress_form ikkuna;
            EXPECT_FALSE(paa.isEnabled());
            EXPECT_EQ(lista.isEnabled(), c.listaNakyy ? false : c.listaEnabled);
        }
        EXPECT_EQ(paa.isEnabled(), c.paaEnabled);
        EXPECT_EQ(lista.isEnabled(), c.listaEnabled);
    }
}

TEST_F(BusyWindow, TheMainWindowTakesNoClicksWhileItShows)
{
    auto *nappi = new QPushButton(QStringLiteral("Avaa"), &paa);
    nappi->resize(80, 24);
    nappi->show();
    int painallukset = 0;
    QObject::connect(nappi, &QPushButton::clicked, [&] { ++painallukset; });
    {
        Tprogress_form ikkuna;
        ikkuna.show();
        QTest::mouseClick(nappi, Qt::LeftButton);
        QTest::keyClick(nappi, Qt::Key_Space);
        EXPECT_EQ(painallukset, 0);
    }
    QTest::mouseClick(nappi, Qt::LeftButton);
    EXPECT_EQ(painallukset, 1);
}

TEST_F(BusyWindow, WithoutItsPictureTheWindowStillWorks)
{
    const QString gif = qlt::test::homeFile(QStringLiteral("data/working.gif"));
    const QString sivuun = gif + QStringLiteral(".sivuun");
    ASSERT_TRUE(QFile::rename(gif, sivuun));
    {
        Tprogress_form ikkuna;
        ikkuna.show();
        EXPECT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(ikkuna.size(), QSize(Tprogress_form::kDesignWidth, Tprogress_form::kDesignHeight));
        EXPECT_FALSE(paa.isEnabled());
        ikkuna.aseta_teksti(QStringLiteral("x"));
        EXPECT_TRUE(ikkuna.Teksti_label->isVisible());
    }
    EXPECT_TRUE(paa.isEnabled());
    QFile::rename(sivuun, gif);
}

TEST_F(BusyWindow, TheCollectionRoutinesReachItThroughTheHooks)
{
    kytke_progress_form();
    auto &h = tiedostohookit();
    h.nayta_progress();
    ASSERT_NE(progress_form, nullptr);
    EXPECT_TRUE(progress_form->isVisible());
    EXPECT_FALSE(paa.isEnabled());
    h.progress_teksti(QStringLiteral("Vaihe 1"));
    EXPECT_EQ(progress_form->Teksti_label->text(), "Vaihe 1");
    // A nested request keeps the one window.
    Tprogress_form *eka = progress_form;
    h.nayta_progress();
    EXPECT_EQ(progress_form, eka);
    h.sulje_progress();
    EXPECT_EQ(progress_form, eka);
    h.kasittele_viestit();
    h.sulje_progress();
    EXPECT_EQ(progress_form, nullptr);
    EXPECT_TRUE(paa.isEnabled());
    h.sulje_progress();
    EXPECT_EQ(progress_form, nullptr);
}
