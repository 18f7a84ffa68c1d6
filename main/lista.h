#pragma once
// The card list window. Created at start-up and alive for the whole run; its
// grid and commands belong to the window's own unit.
#include <QWidget>

class TLista_Form : public QWidget {
    Q_OBJECT
public:
    explicit TLista_Form(QWidget *parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("Lista_Form")); }
};

extern TLista_Form *Lista_Form;
