#pragma once
// The busy window: an animation with one line of text under it, shown while
// a long operation on the collection runs. While it exists the main window
// and the card list window take no input.
#include <QPointer>
#include <QWidget>

class QLabel;
class QMovie;

class Tprogress_form : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 328;
    static constexpr int kDesignHeight = 285;
    static constexpr int kLabelTop = 136;

    // FormCreate: loads the animation, sizes itself to it and takes input
    // away from the main and card list windows.
    explicit Tprogress_form(QWidget *parent = nullptr);
    // FormDestroy: drops the input made meanwhile and gives the two windows
    // back the states they had.
    ~Tprogress_form() override;

    // An empty text hides the label; any other text shows it.
    void aseta_teksti(const QString &teksti);

    QLabel *working_image = nullptr;
    QLabel *Teksti_label = nullptr;

    // The windows that lose input while a busy window exists; set by those
    // windows when they are built.
    static QPointer<QWidget> &main_form();
    static QPointer<QWidget> &lista_form();

protected:
    // Drops the user's input to the windows that take none while the busy
    // window shows, so that it is not carried out afterwards.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMovie *m_movie = nullptr;
    bool m_mainEnabled = true;
    bool m_listaEnabled = true;
    // The field that had the focus; it gets it back afterwards.
    QPointer<QWidget> m_fokus;
};

// The one busy window while it exists, else nullptr.
extern Tprogress_form *progress_form;

// Lets the collection routines of the core show the busy window and keep it
// painted, and hides it while a box or modal window needs the user. The main
// window calls this once at start-up.
void kytke_progress_form();
