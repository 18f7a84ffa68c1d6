// The busy window: its picture and text, the input it takes away from the
// main and card list windows for as long as it exists, and the boxes that
// need the user, which it never covers.
#include "main/progress_form_code.h"

#include "card_editor_fixture.h"
#include "core/tiedostonkasittely.h"
#include "main/VelaButton.h"
#include "platform/qt_interaction.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using qlt::test::scripted;

namespace {

// Two plain widgets are registered as the main window and the list window that Tprogress_form
// takes input away from. The file hooks are emptied before and after each test, so no test runs
// with another test's hooks.
class BusyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Showing paa gives it a window handle, which the transient-parent test compares against.
        paa.show();
        Tprogress_form::main_form() = &paa;
        Tprogress_form::lista_form() = &lista;
        tiedostohookit() = {};
    }
    // The static pointers are cleared before the widgets are destroyed, so nothing reaches them
    // after the test.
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
    // Construction alone sets the frameless and not-on-top flags and starts the multi-frame movie,
    // whose frame sets the window size. The label sits at kLabelTop across the full width and
    // stays hidden until text is given. The window uses a wait cursor and a white background, and
    // it is centred on the primary screen within 2 pixels.
    Tprogress_form ikkuna;
    ikkuna.show();
    EXPECT_TRUE(ikkuna.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(ikkuna.windowFlags() & Qt::WindowStaysOnTopHint) << "other windows may come over it";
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

    // aseta_teksti shows the label for any non-empty text and hides it for an empty one, and the
    // label can be shown again afterwards.
    ikkuna.aseta_teksti(QStringLiteral("Tallennetaan"));
    EXPECT_TRUE(ikkuna.Teksti_label->isVisible());
    EXPECT_EQ(ikkuna.Teksti_label->text(), "Tallennetaan");
    ikkuna.aseta_teksti(QString());
    EXPECT_FALSE(ikkuna.Teksti_label->isVisible());
    ikkuna.aseta_teksti(QStringLiteral("Taas"));
    EXPECT_TRUE(ikkuna.Teksti_label->isVisible());
    EXPECT_EQ(ikkuna.Teksti_label->text(), "Taas");
    // With its picture present, the window shows no box at all. Compare the one box in the test
    // without the picture.
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(BusyWindow, TakesInputAwayAndGivesBackThePreviousStates)
{
    // Each case gives the states before the busy window. While it exists, the main window is
    // always disabled, and the list is disabled only if it is visible. For "list hidden and
    // enabled", the list stays enabled throughout. Destruction gives back exactly the earlier
    // states, including a main window that was already disabled behind a modal window.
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
    // The button is owned by paa and deleted with it. Neither a click nor Space reaches it while
    // the busy window shows, and one click counts once the window is gone.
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

// Window managers keep a window above its owner by the transient-for hint,
// which the X11 backend states only for dialog-like windows. The busy window
// is one, stays non-modal and is not kept above other programs.
TEST_F(BusyWindow, IsATransientOfTheMainWindowForTheWindowManager)
{
    Tprogress_form ikkuna;
    ikkuna.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ikkuna));
    QWindow *w = ikkuna.windowHandle();
    ASSERT_NE(w, nullptr);
    const Qt::WindowType tyyppi = w->type();
    // Either dialog-like type is accepted, since only those get the transient-for hint.
    EXPECT_TRUE(tyyppi == Qt::Dialog || tyyppi == Qt::Tool) << "window type " << int(tyyppi);
    EXPECT_EQ(w->transientParent(), paa.windowHandle());
    EXPECT_EQ(w->modality(), Qt::NonModal);
    EXPECT_FALSE(w->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->flags() & Qt::FramelessWindowHint);

    // Hidden for a box and shown again, it is still the main window's.
    ikkuna.hide();
    // Hiding and showing again, as happens around a box, must keep the main window as transient
    // parent.
    ikkuna.show();
    EXPECT_EQ(ikkuna.windowHandle()->transientParent(), paa.windowHandle());
}

TEST_F(BusyWindow, WithoutItsPictureTheWindowStillWorks)
{
    const QString gif = qlt::test::homeFile(QStringLiteral("data/working.gif"));
    const QString sivuun = gif + QStringLiteral(".sivuun");
    // The picture is moved aside for the test. Only EXPECTs follow until the rename back, so the
    // file is put back even when a check fails.
    ASSERT_TRUE(QFile::rename(gif, sivuun));
    {
        Tprogress_form ikkuna;
        ikkuna.show();
        // Without the picture, exactly one box is shown and the window takes the design size. It
        // still disables the main window and shows text.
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
    // kytke_progress_form connects the hooks to the global progress_form. Show and close requests
    // are counted: two show requests need two close requests. After the second close, the window
    // is destroyed and paa is enabled again. A third close leaves progress_form null.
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

namespace {

// Answers like the scripted seam and notes, for every box and window, whether
// the busy window was in sight when it came.
class Katsoja final : public qlt::Interaction {
public:
    // One entry per box or modal window, in call order: whether the busy window was visible at
    // that moment.
    std::vector<bool> kiire_nakyi;
    // Runs inside execModal, either to raise a box from within a modal window or to end the work
    // there.
    std::function<void()> modaalissa;

    int messageDlg(const QString &, qlt::MsgType, qlt::Buttons) override { return katso(qlt::mrOk); }
    void showMessage(const QString &) override { katso(0); }
    std::optional<QString> openFileName(const qlt::FileDialogRequest &) override { return katso(std::nullopt); }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &) override { return katso(std::nullopt); }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return katso(std::nullopt);
    }
    int execModal(QDialog &) override
    {
        katso(0);
        if (modaalissa)
            modaalissa();
        return QDialog::Rejected;
    }
    void beep() override {}

private:
    // Records visibility and passes the given result through, so each override stays one line.
    template <typename T>
    T katso(T tulos)
    {
        kiire_nakyi.push_back(progress_form && progress_form->isVisible());
        return tulos;
    }
};

} // namespace

TEST_F(BusyWindow, EveryBoxAndModalWindowFindsItOutOfTheWay)
{
    kytke_progress_form();
    Katsoja katsoja;
    qlt::setUi(&katsoja);
    auto &h = tiedostohookit();
    h.nayta_progress();
    ASSERT_TRUE(progress_form && progress_form->isVisible());

    // Seven kinds of box or window are each raised while the busy window shows. Each must find it
    // hidden, and each must leave it visible again once it closes.
    const std::function<void()> kutsut[] = {
        [] { qlt::errorBox(QStringLiteral("Error while saving!")); },
        [] { qlt::question(QStringLiteral("?")); },
        [] { qlt::ui().showMessage(QStringLiteral("Corrupted")); },
        [] { qlt::ui().openFileName({}); },
        [] { qlt::ui().saveFileName({}); },
        [] { qlt::ui().inputBox({}, {}, {}); },
        [] {
            QDialog d;
            qlt::ui().execModal(d);
        },
    };
    for (const auto &kutsu : kutsut) {
        kutsu();
        EXPECT_TRUE(progress_form->isVisible()) << "back while the work goes on";
    }
    // std::size(kutsut) is 7, so seven false entries are expected.
    EXPECT_EQ(katsoja.kiire_nakyi, std::vector<bool>(std::size(kutsut), false));

    // A box from a modal window: the busy window stays away until the
    // window closes.
    katsoja.kiire_nakyi.clear();
    bool sisalla_nakyi = true;
    // The modal window and the information box inside it give two entries, both false. The busy
    // window stays hidden inside the modal window and comes back only after execModal returns.
    katsoja.modaalissa = [&] {
        qlt::informationBox(QStringLiteral("JoinDB"));
        sisalla_nakyi = progress_form->isVisible();
    };
    QDialog d;
    qlt::ui().execModal(d);
    EXPECT_EQ(katsoja.kiire_nakyi, (std::vector<bool>{false, false}));
    EXPECT_FALSE(sisalla_nakyi);
    EXPECT_TRUE(progress_form->isVisible());
    h.sulje_progress();
    ASSERT_EQ(progress_form, nullptr);

    // Work that ends while its box shows leaves nothing to bring back.
    katsoja.modaalissa = [&] { h.sulje_progress(); };
    h.nayta_progress();
    qlt::ui().execModal(d);
    EXPECT_EQ(progress_form, nullptr);
    h.nayta_progress();
    EXPECT_TRUE(progress_form->isVisible());
    h.sulje_progress();

    // The scripted seam and an empty step-aside are set back, so later tests do not see Katsoja or
    // this test's settings.
    qlt::setUi(&scripted());
    qlt::setStepAside({});
}

// ---------------------------------------------------------------- over the main window

namespace {

class BusyMainWindow : public qlt::test::CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        // The hooks are copied before kytke_progress_form changes them, so TearDown puts back the
        // fixture's own hooks.
        hookit = tiedostohookit();
        kytke_progress_form();
        Tprogress_form::main_form() = form.get();
        kortit({"One", "Two", "Three"});
        tallenna = qlt::test::homeFile(QStringLiteral("busy.qlt"));
        tietokanta_tiedosto = tallenna;
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        qlt::setUi(&scripted());
        qlt::setStepAside({});
        tiedostohookit() = hookit;
        Tprogress_form::main_form() = nullptr;
        asetukset_form().avaa_kannet_heti.set(false);
        QFile::remove(tallenna);
        QFile::remove(qlt::test::homeFile(QStringLiteral("broken.qlt")));
        CardEditorTest::TearDown();
    }

    // Input as the window system hands it over a step late: it is still on
    // its way when the busy window closes.
    void myohassa(QWidget *nappi)
    {
        // QPointer guards against the field or button being destroyed before the queued call runs.
        QPointer<QWidget> kentta = form->nimi_kentta;
        QPointer<QWidget> n = nappi;
        // Queued, the call posts its events only on a later pass of the event loop. Key X press
        // and release go to the name field, and a left press and release go to the button's
        // centre, reaching the window after the busy window has gone.
        QMetaObject::invokeMethod(
            qApp,
            [kentta, n] {
                for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(kentta, new QKeyEvent(t, Qt::Key_X, Qt::NoModifier, QStringLiteral("X")));
                const QPointF keski = QRectF(n->rect()).center();
                for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QCoreApplication::postEvent(n, new QMouseEvent(t, keski, n->mapToGlobal(keski), Qt::LeftButton,
                                                                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                                  Qt::NoModifier));
            },
            Qt::QueuedConnection);
    }

    TTiedostoHookit hookit;
    QString tallenna;
};

} // namespace

TEST_F(BusyMainWindow, InputMadeWhileItShowsIsNeverCarriedOutAfterwards)
{
    auto &h = tiedostohookit();
    const auto sulje = h.sulje_progress;
    bool kiire_oli = false;
    // The wrapper records that the busy window existed, queues the late input, then closes as
    // usual.
    h.sulje_progress = [&] {
        kiire_oli = kiire_oli || progress_form;
        myohassa(form->new_button);
        sulje();
    };
    QTest::keyClick(form->nimi_kentta, Qt::Key_S, Qt::ControlModifier);
    // Three passes deliver the queued call and then the events it posts.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // The plain close hook is put back before the checks, so a failed ASSERT does not leave a
    // wrapper that holds references to locals.
    h.sulje_progress = sulje;
    ASSERT_TRUE(kiire_oli);
    EXPECT_EQ(progress_form, nullptr);
    EXPECT_EQ(form->nimi_kentta->text(), "One") << "the key was dropped";
    // The fixture's three cards give a count of 4. A click that got through would add a card, as
    // the later click does, giving 5.
    EXPECT_EQ(korttilista.count(), 4) << "the click was dropped";
    EXPECT_TRUE(form->isEnabled());

    // The same input once the window is gone is carried out.
    myohassa(form->new_button);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(korttilista.count(), 5);
}

namespace {

// A window manager never activates the busy window, which is shown without
// activation, so the main window stays the active one all through the busy
// time. The offscreen platform activates every window it shows; this keeps
// that one activation from reaching the main window.
class EiAktivointiaKiireelle final : public QObject {
public:
    // Swallows the main window's WindowDeactivate only while the busy window exists and is the
    // active window. Every other event passes.
    explicit EiAktivointiaKiireelle(QWidget *paa) : m_paa(paa) { paa->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == m_paa && event->type() == QEvent::WindowDeactivate && progress_form
            && QApplication::activeWindow() == progress_form;
    }

private:
    QWidget *m_paa;
};

} // namespace

// Ctrl held for Ctrl+S shows the short-key captions; its release during a
// long save reaches the main window, which drops it while the busy window
// shows, so the captions go when the busy window does, with no further key.
TEST_F(BusyMainWindow, ShortKeyCaptionsGoWhenTheBusyWindowCloses)
{
    // The filter lives for the whole test.
    const EiAktivointiaKiireelle ikkunanhallinta(form.get());
    QWidget *kentta = form->nimi_kentta;
    QTest::mouseClick(kentta, Qt::LeftButton);
    const QString pika = QStringLiteral("<u>N</u>ame (Ctrl+N)");
    // Holding Ctrl in the field switches the labels to the short-key captions, such as pika.
    QTest::keyPress(kentta, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(form->Nimi->text(), pika);
    auto &h = tiedostohookit();
    const auto sulje = h.sulje_progress;
    bool kiire_oli = false;
    QString kiireessa;
    // At close time, the wrapper notes the caption text during the busy time. It then releases S
    // and Ctrl into the field while the busy window still shows, and only then closes.
    h.sulje_progress = [&] {
        kiire_oli = kiire_oli || progress_form;
        kiireessa = form->Nimi->text();
        QTest::keyRelease(kentta, Qt::Key_S, Qt::ControlModifier);
        QTest::keyRelease(kentta, Qt::Key_Control, Qt::NoModifier);
        sulje();
    };
    QTest::keyPress(kentta, Qt::Key_S, Qt::ControlModifier);
    h.sulje_progress = sulje;
    ASSERT_TRUE(kiire_oli);
    ASSERT_EQ(progress_form, nullptr);
    EXPECT_TRUE(QFile::exists(tallenna)) << "the save ran";
    ASSERT_EQ(kiireessa.toStdString(), pika.toStdString()) << "the main window stayed active through the save";
    // Once the main window is active again, the labels must be back to the language's plain texts
    // without any further key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }, 2000));
    EXPECT_EQ(form->Nimi->text().toStdString(), kieli.hae("Main.MovieName").toStdString());
    EXPECT_EQ(form->Kesto->text().toStdString(), kieli.hae("Main.Runtime").toStdString());
}

TEST_F(BusyMainWindow, AMessageBoxShownDuringAReadIsTheTopWindow)
{
    // The real boxes, with the file to open given as the user would pick it.
    class Oikea final : public qlt::Interaction {
    public:
        QString tiedosto;
        qlt::QtInteraction qt;
        int messageDlg(const QString &t, qlt::MsgType ty, qlt::Buttons b) override { return qt.messageDlg(t, ty, b); }
        void showMessage(const QString &t) override { qt.showMessage(t); }
        // The file dialog takes the activation, and the read starts before
        // the main window has it back.
        std::optional<QString> openFileName(const qlt::FileDialogRequest &) override
        {
            // A separate widget takes the activation and keeps it while the read begins.
            QWidget valitsin;
            valitsin.show();
            valitsin.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&valitsin));
            return tiedosto;
        }
        std::optional<QString> saveFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
        std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
        {
            return std::nullopt;
        }
        int execModal(QDialog &d) override { return qt.execModal(d); }
        void beep() override {}
    } oikea;
    oikea.tiedosto = qlt::test::homeFile(QStringLiteral("broken.qlt"));
    // 200 bytes of 'x' cannot be read as a database, so the read raises the corrupted-file box.
    qlt::test::writeHomeFile(QStringLiteral("broken.qlt"), QByteArray(200, 'x'));
    asetukset_form().avaa_kannet_heti.set(true);
    qlt::setUi(&oikea);

    struct Havainto {
        QString teksti;
        bool kiire_olemassa = false;
        bool kiire_nakyi = true;
        QList<QWidget *> paalla;
    };
    std::vector<Havainto> havainnot;
    // Every 10 ms the timer looks for an active modal QMessageBox. It records the box's text,
    // whether the busy window exists and is visible, and our on-top windows overlapping the box,
    // then clicks OK.
    QTimer vastaaja;
    QObject::connect(&vastaaja, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Havainto h;
        h.teksti = box->text();
        h.kiire_olemassa = progress_form != nullptr;
        h.kiire_nakyi = progress_form && progress_form->isVisible();
        // Our windows that would lie over the box: shown and kept on top.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)
                && w->frameGeometry().intersects(box->frameGeometry()))
                h.paalla << w;
        havainnot.push_back(h);
        box->button(QMessageBox::Ok)->click();
    });
    vastaaja.start(10);
    // keyClick returns only after the open, with its box, has finished, so the timer can stop
    // here.
    QTest::keyClick(form->nimi_kentta, Qt::Key_A, Qt::ControlModifier);
    vastaaja.stop();

    // Exactly one box, with the corrupted-read text. The busy window existed but was hidden, and
    // nothing lay over the box. Afterwards the main window is enabled and active again, with focus
    // back in the name field.
    ASSERT_EQ(havainnot.size(), 1u);
    EXPECT_EQ(havainnot[0].teksti, kieli.hae(QStringLiteral("Error.IO.Read.Corrupted")));
    EXPECT_TRUE(havainnot[0].kiire_olemassa) << "shown during the read";
    EXPECT_FALSE(havainnot[0].kiire_nakyi);
    EXPECT_TRUE(havainnot[0].paalla.isEmpty());
    EXPECT_EQ(progress_form, nullptr);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->nimi_kentta) << "typing goes on where it was";
}
